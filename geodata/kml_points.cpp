/*
 * Turns the placemarks of a KML file, or of the one document in a KMZ, into point lines as the XML
 * streams by, with fields and geometries shaped as GDAL's LIBKML driver shapes them. ReadKmlPoints
 * ties KmlDocument and PlacemarkReader together by pointers before the stream starts. Each
 * placemark then adds its fields to the current StreamedLayer, becomes an OGRFeature on that
 * definition and goes to the shared LayerReader. Lines wait in a spool, so a hand-over midway
 * leaves the output untouched and returns nullopt. ReadsKmlStream has to accept the source first.
 */
#include "geodata/kml_points.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/ascii.h"
#include "geodata/field_roles.h"
#include "geodata/file_formats.h"
#include "geodata/gdal_errors.h"
#include "geodata/import_geometries.h"
#include "geodata/import_progress.h"
#include "geodata/kml_document.h"
#include "geodata/layer_fields.h"
#include "geodata/layer_reader.h"
#include "geodata/lon_lat.h"
#include "geodata/read_budget.h"
#include "geodata/read_watch.h"
#include "geodata/source_policy.h"
#include "geodata/spooled_lines.h"
#include "geodata/vector_source.h"

namespace tarvelin::geodata {

namespace {

namespace fs = std::filesystem;

// Sizes Layer::pending, which Placemark indexes by GeometryKind with no bounds check, and Begin
// casts each index back. It has to grow with that enumeration.
constexpr std::size_t kGeometryKinds = 5;
// Bounds the memory that dropped names can take in a layer. Past it, StreamedLayer stops telling
// names apart and treats every later field as late.
constexpr std::size_t kDroppedNamesKept = 64;

// The fields the driver gives every layer, in its order.
constexpr std::array<std::pair<const char*, OGRFieldType>, 11> kDriverFields = {{
    {"Name", OFTString},
    {"description", OFTString},
    {"timestamp", OFTDateTime},
    {"begin", OFTDateTime},
    {"end", OFTDateTime},
    {"altitudeMode", OFTString},
    {"tessellate", OFTInteger},
    {"extrude", OFTInteger},
    {"visibility", OFTInteger},
    {"drawOrder", OFTInteger},
    {"icon", OFTString},
}};
// These two are positions in kDriverFields. Fill sets the fields by number, so reordering the
// table means changing them too.
constexpr int kNameField = 0;
constexpr int kDescriptionField = 1;

// A layer as the driver defines it, for the import's layer reader, which is told its CRS; its
// features come from the document, not from the layer.
class StreamedLayer final : public OGRLayer {
  public:
    explicit StreamedLayer(const std::string& name)
        : definition_(new OGRFeatureDefn(name.c_str())) {
        // A new definition starts with a reference count of zero. This takes the layer's own
        // reference, which the destructor releases; a feature built on the definition holds
        // another while it lives.
        definition_->Reference();
        SetDescription(name.c_str());
        for (const auto& [field, type] : kDriverFields) {
            Add(field, type);
        }
    }
    ~StreamedLayer() override { definition_->Release(); }
    // A copy would share the definition without a reference of its own, and both destructors would
    // release it.
    StreamedLayer(const StreamedLayer&) = delete;
    StreamedLayer& operator=(const StreamedLayer&) = delete;

    // Adds the field unless one of the name in any case is there; whether it did.
    bool Add(const std::string& name, OGRFieldType type) {
        // GetFieldIndex ignores case, so the first spelling and type win: a schema field "NAME"
        // adds nothing beside the driver's "Name", and its values go to that field.
        if (definition_->GetFieldIndex(name.c_str()) >= 0) {
            return false;
        }
        OGRFieldDefn field(name.c_str(), type);
        definition_->AddFieldDefn(&field);
        // Once true, this stays true. After droppedMany_ any new field counts as late, even one
        // whose name was never dropped: that can cost a needless hand-over but cannot miss a lost
        // value.
        late_ = late_ || droppedMany_ || dropped_.count(Folded(name)) > 0;
        return true;
    }

    // A placemark's value of a name the layer had no field for yet. The driver defines a layer
    // from all its placemarks before it reads one: a field of that name found later would have
    // held the value.
    void Drop(const std::string& name) {
        // With 64 names held, the next call sets droppedMany_, even when its name is already in
        // the set.
        if (dropped_.size() < kDroppedNamesKept) {
            dropped_.insert(Folded(name));
        } else {
            droppedMany_ = true;
        }
    }
    // Whether a field came after a placemark's value for it was dropped.
    bool Late() const { return late_; }

    void ResetReading() override {}
    // The layer looks empty to whoever iterates it; PlacemarkReader builds each feature itself and
    // passes it along with the layer.
    OGRFeature* GetNextFeature() override { return nullptr; }
    OGRFeatureDefn* GetLayerDefn() override { return definition_; }
    int TestCapability(const char* /*capability*/) override { return FALSE; }

  private:
    static std::string Folded(std::string name) {
        for (char& c : name) {
            c = AsciiLower(c);
        }
        return name;
    }

    OGRFeatureDefn* definition_;
    std::set<std::string> dropped_;
    bool droppedMany_ = false;
    bool late_ = false;
};

// The driver's type of a schema's field.
OGRFieldType SchemaFieldType(const std::string& type) {
    // A ushort's largest value, 65535, fits OFTInteger's signed 32 bits, while a uint's 4294967295
    // does not, hence the wider type below.
    for (const char* integer : {"bool", "boolean", "int", "short", "ushort"}) {
        if (EqualIgnoringAsciiCase(type, integer)) {
            return OFTInteger;
        }
    }
    if (EqualIgnoringAsciiCase(type, "uint")) {
        return OFTInteger64;
    }
    if (EqualIgnoringAsciiCase(type, "float") || EqualIgnoringAsciiCase(type, "double")) {
        return OFTReal;
    }
    // Also taken by "string", which a field without a type is given, and by any type not listed
    // above.
    return OFTString;
}

// A <Data>'s name as the driver makes a field name of it.
std::string LaunderedName(const std::string& name) {
    std::string laundered = name;
    for (char& c : laundered) {
        // Works byte by byte: "Tree height" becomes "Tree_height", and a two-byte UTF-8 letter
        // becomes two underscores. Different names can meet, as "a b" and "a-b" do in "a_b"; they
        // then share one field, and the later value in a placemark replaces the earlier.
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_') {
            c = '_';
        }
    }
    return laundered;
}

// A <SimpleData>'s text as the driver takes it: without trailing spaces, nor a line break and
// the spaces after it at the start.
std::string TrimmedSimpleData(const std::string& text) {
    // The end is cut first and bounds the start, so text of spaces alone gives an empty string.
    // "\n  12 " becomes "12", but in "  \n12" the line break stays, since it is looked for only as
    // the very first character.
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == ' ') {
        --end;
    }
    std::size_t start = 0;
    if (start < end && text[start] == '\n') {
        ++start;
    }
    while (start < end && text[start] == ' ') {
        ++start;
    }
    return text.substr(start, end - start);
}

template <typename Collection>
void AddPositions(const KmlGeometry& geometry, Collection& line) {
    for (const KmlPosition& position : geometry.positions) {
        // One position with an altitude makes the whole line three-dimensional in OGR, and its
        // positions without one then have a height of 0.
        if (position.hasAlt) {
            line.addPoint(position.lon, position.lat, position.alt);
        } else {
            line.addPoint(position.lon, position.lat);
        }
    }
}

// The geometry the driver makes of `geometry`.
std::unique_ptr<OGRGeometry> OgrGeometry(const KmlGeometry& geometry) {
    switch (geometry.kind) {
        case KmlGeometry::Kind::kPoint: {
            // A point without coordinates becomes an empty OGR point, not a missing geometry.
            // Where there are several positions, the first is used.
            if (geometry.positions.empty()) {
                return std::make_unique<OGRPoint>();
            }
            const KmlPosition& position = geometry.positions.front();
            return position.hasAlt
                       ? std::make_unique<OGRPoint>(position.lon, position.lat, position.alt)
                       : std::make_unique<OGRPoint>(position.lon, position.lat);
        }
        case KmlGeometry::Kind::kLineString: {
            auto line = std::make_unique<OGRLineString>();
            AddPositions(geometry, *line);
            return line;
        }
        case KmlGeometry::Kind::kLinearRing: {
            auto ring = std::make_unique<OGRLinearRing>();
            AddPositions(geometry, *ring);
            return ring;
        }
        case KmlGeometry::Kind::kPolygon: {
            auto polygon = std::make_unique<OGRPolygon>();
            for (const KmlGeometry& ring : geometry.parts) {
                // The polygon takes ownership of each ring and makes the first one added its
                // exterior, so the order of the parts matters. The downcast needs every part to be
                // a kLinearRing.
                polygon->addRingDirectly(OgrGeometry(ring).release()->toLinearRing());
            }
            return polygon;
        }
        case KmlGeometry::Kind::kMulti:
            break;
    }
    // A multi-geometry of parts of one kind is a multi-point, -line or -polygon.
    std::unique_ptr<OGRGeometryCollection> collection;
    // An empty multi-geometry starts as kMulti, for which no branch below tests, so it becomes a
    // plain collection, as do nested multi-geometries and mixed parts. Two points give a
    // multi-point; a point and a line give a collection.
    const KmlGeometry::Kind first =
        geometry.parts.empty() ? KmlGeometry::Kind::kMulti : geometry.parts.front().kind;
    const bool same = std::all_of(geometry.parts.begin(), geometry.parts.end(),
                                  [first](const KmlGeometry& part) { return part.kind == first; });
    if (same && first == KmlGeometry::Kind::kPoint) {
        collection = std::make_unique<OGRMultiPoint>();
    } else if (same && first == KmlGeometry::Kind::kLineString) {
        collection = std::make_unique<OGRMultiLineString>();
    } else if (same && first == KmlGeometry::Kind::kPolygon) {
        collection = std::make_unique<OGRMultiPolygon>();
    } else {
        collection = std::make_unique<OGRGeometryCollection>();
    }
    for (const KmlGeometry& part : geometry.parts) {
        collection->addGeometryDirectly(OgrGeometry(part).release());
    }
    return collection;
}

// The import's reading of the placemarks the document gives.
class PlacemarkReader : public KmlPlacemarks {
  public:
    PlacemarkReader(const fs::path& source, ListSink& lines, const ImportOptions& options,
                    ImportReport& report, ImportProgress& progress, GdalErrorCapture& capture)
        : options_(options),
          capture_(capture),
          memory_(options.maxMemoryMb),
          reader_(source, lines, defaultCounts_, progress, report, capture) {
        crs_.SetWellKnownGeogCS("WGS84");
        // Keeps x as longitude and y as latitude, the order in which OgrGeometry fills them. By
        // its own definition WGS84 puts latitude first in GDAL 3.
        crs_.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        crsDescription_ = DescribeCrs(&crs_);
    }

    // The document is constructed with this reader, so it can only be made known here afterwards.
    // Placemark dereferences the pointer unchecked, so this has to come before the stream is read.
    void Attach(KmlDocument& document) { document_ = &document; }

    void Placemark(const KmlLayer& layer, const KmlPlacemark& placemark) override {
        if (options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed)) {
            // Set besides the hand-over reason, so that ReadKmlPoints can tell a stop, which ends
            // the import, from a file left to the driver.
            stopped_ = true;
            return document_->HandOver("stopped");
        }
        if (memory_.Exceeded()) {
            return document_->HandOver("the memory budget is spent");
        }
        // Only the current layer is kept open. This relies on the document giving all of a layer's
        // placemarks together: an index that came back would start a new layer.
        if (current_ == nullptr || current_->index != layer.index) {
            StartLayer(layer);
        }
        // Fields come before the feature, because an OGRFeature allocates its values for the
        // fields its definition has at that moment. A layer already begun must also have its
        // columns looked up again before the next Read.
        if (AddFields(placemark) && current_->begun) {
            if (Status found = FindFieldsAgain(); !found) {
                return document_->HandOver(found.Message());
            }
        }
        OGRFeature feature(current_->layer->GetLayerDefn());
        Fill(placemark, feature);
        // Suppose the first placemark has a value for "height" but no such field exists: Fill
        // drops it. If a later placemark's schema adds "height", the first one's line is already
        // wrong, so the whole file is handed over.
        if (current_->layer->Late()) {
            return document_->HandOver("a field follows a placemark's value for it");
        }
        if (capture_.Failed() || !capture_.Warnings().empty()) {
            return document_->HandOver("GDAL had something to say of a placemark");
        }
        const GeometryKind kind = KindOf(feature.GetGeometryRef());
        if (!current_->begun) {
            // A layer is begun at its first point. Until then other kinds are only counted, and a
            // layer that never has a point vanishes with its counts when the next one starts.
            if (kind != GeometryKind::kPoints) {
                ++current_->pending[static_cast<std::size_t>(kind)];
                return;
            }
            if (Status begun = Begin(); !begun) {
                return document_->HandOver(begun.Message());
            }
        }
        if (Status read = reader_.Read(*current_->layer, feature, options_); !read) {
            stopped_ = read.WasStopped();
            document_->HandOver(read.Message());
        }
    }

    bool Stopped() const { return stopped_; }
    LayerReader& Reader() { return reader_; }
    const DefaultCounts& Defaults() const { return defaultCounts_; }

  private:
    struct Layer {
        std::size_t index = 0;
        std::unique_ptr<StreamedLayer> layer;
        bool ownSchemas = false;
        bool begun = false;
        // The schemaUrls already looked up for this layer, found or not, so that each is resolved
        // once.
        std::set<std::string> visitedSchemas;
        // The features before its first point, by kind: counted once the layer has a point.
        std::array<std::uint64_t, kGeometryKinds> pending{};
        LayerFields fields;  // as found when it was begun or since
    };

    void StartLayer(const KmlLayer& layer) {
        if (current_ != nullptr && current_->begun) {
            // Moving the pointer leaves the layer at its address. A layer that was not begun is
            // destroyed below instead.
            read_.push_back(std::move(current_->layer));
        }
        current_ = std::make_unique<Layer>();
        current_->index = layer.index;
        current_->layer = std::make_unique<StreamedLayer>(layer.name);
        current_->ownSchemas = !layer.schemas.empty();
        for (const KmlSchema& schema : layer.schemas) {
            AddSchemaFields(schema);
        }
    }

    bool AddSchemaFields(const KmlSchema& schema) {
        bool added = false;
        for (const auto& [name, type] : schema.fields) {
            // Add stands before the "or" so that it runs for every field; the other way round, the
            // first new field would keep the rest from being added.
            added = current_->layer->Add(name, SchemaFieldType(type)) || added;
        }
        return added;
    }

    // The fields the driver finds for the layer in the placemark; whether there were new ones.
    bool AddFields(const KmlPlacemark& placemark) {
        if (current_->ownSchemas || !placemark.extendedData) {
            return false;
        }
        if (placemark.schemaData) {
            // With a <SchemaData> present, the names of <Data> elements make no fields, and Fill
            // ignores their values to match.
            if (!placemark.schemaUrl ||
                !current_->visitedSchemas.insert(*placemark.schemaUrl).second) {
                return false;
            }
            const KmlSchema* schema = document_->FindSchema(*placemark.schemaUrl);
            return schema != nullptr && AddSchemaFields(*schema);
        }
        bool added = false;
        for (const std::string& name : placemark.dataNames) {
            added = current_->layer->Add(LaunderedName(name), OFTString) || added;
        }
        return added;
    }

    void Fill(const KmlPlacemark& placemark, OGRFeature& feature) const {
        if (placemark.name) {
            feature.SetField(kNameField, placemark.name->c_str());
        }
        if (placemark.description) {
            feature.SetField(kDescriptionField, placemark.description->c_str());
        }
        const OGRFeatureDefn& definition = *current_->layer->GetLayerDefn();
        for (const auto& [name, text] : placemark.simpleData) {
            // This runs after the name and description are set and matches in any case, so a
            // <SimpleData> called "name" replaces the text of <name>. Of repeated names the last
            // one wins.
            if (const int index = definition.GetFieldIndex(name.c_str()); index >= 0) {
                feature.SetField(index, TrimmedSimpleData(text).c_str());
            } else {
                current_->layer->Drop(name);
            }
        }
        if (!placemark.schemaData) {
            for (const auto& [name, value] : placemark.dataValues) {
                const std::string laundered = LaunderedName(name);
                if (const int index = definition.GetFieldIndex(laundered.c_str()); index >= 0) {
                    feature.SetField(index, value.c_str());
                } else {
                    current_->layer->Drop(laundered);
                }
            }
        }
        if (placemark.geometry) {
            // The feature takes ownership of the released geometry.
            feature.SetGeometryDirectly(OgrGeometry(*placemark.geometry).release());
        }
    }

    Status Begin() {
        Layer& layer = *current_;
        if (Status begun = reader_.Begin(*layer.layer, &crs_, crsDescription_, options_); !begun) {
            return begun;
        }
        layer.begun = true;
        // Replays the earlier features as counts, possible only now that the reader has begun the
        // layer: 3 lines and 2 polygons before the first point make 5 calls of Skip, grouped by
        // kind and not in file order.
        for (std::size_t kind = 0; kind < kGeometryKinds; ++kind) {
            for (std::uint64_t i = 0; i < layer.pending[kind]; ++i) {
                reader_.Skip(*layer.layer, static_cast<GeometryKind>(kind));
            }
        }
        return FindFields(*layer.layer->GetLayerDefn(), layer.layer->GetName(), options_,
                          layer.fields);
    }

    // After new fields: a column that took its values from one field would take them from
    // another, which the features read so far did not have, only through the driver.
    Status FindFieldsAgain() {
        LayerFields found;
        if (Status status = FindFields(*current_->layer->GetLayerDefn(), current_->layer->GetName(),
                                       options_, found);
            !status) {
            return status;
        }
        for (std::size_t role = 0; role < kPointFieldCount; ++role) {
            const FieldSpellings& before = current_->fields.roles[role];
            // A role that had no field may gain one, but a role already served must keep its
            // field.
            if (!before.Empty() && before.Name() != found.roles[role].Name()) {
                return Status::Error("a field found late changes the column read");
            }
        }
        current_->fields = std::move(found);
        return reader_.FindFieldsAgain(*current_->layer, options_);
    }

    const ImportOptions& options_;
    GdalErrorCapture& capture_;
    MemoryWatch memory_;
    // Passed to reader_'s constructor, so it has to stay declared before it.
    DefaultCounts defaultCounts_{};
    LayerReader reader_;
    OGRSpatialReference crs_;
    std::string crsDescription_;
    KmlDocument* document_ = nullptr;
    std::unique_ptr<Layer> current_;
    std::vector<std::unique_ptr<StreamedLayer>> read_;  // the layers begun before, for the report
    bool stopped_ = false;
};

// The name by which the document is read under the read watch: the file itself, or the one KML
// document of a KMZ, at its top; empty where the driver is to choose among several.
std::string DocumentName(const fs::path& absolute, bool kmz) {
    if (!kmz) {
        return WatchedReadPath(absolute);
    }
    // The braces mark where the archive's path ends, so it need not end in .zip. The list takes
    // ownership of the names; an archive that cannot be listed gives none, and so an empty result.
    const CPLStringList entries(
        VSIReadDirRecursive(("/vsizip/{" + absolute.string() + "}").c_str()));
    std::string document;
    for (int i = 0; i < entries.size(); ++i) {
        const std::string_view entry = entries[i];
        if (entry.size() > 4 && EqualIgnoringAsciiCase(entry.substr(entry.size() - 4), ".kml")) {
            // "doc.kml" alone is taken. A second KML entry, one in a folder such as "files/a.kml",
            // or the spelling "doc.KML" leaves the choice to the driver.
            if (!document.empty() || !entry.ends_with(".kml") ||
                entry.find('/') != std::string_view::npos) {
                return {};
            }
            document = entry;
        }
    }
    if (document.empty()) {
        return {};
    }
    return "/vsizip/{" + WatchedReadPath(absolute) + "}/" + document;
}

}  // namespace

bool ReadsKmlStream(const fs::path& source, const ImportOptions& options) {
    const FileFormat* format = FormatOfName(source);
    // Options that choose something, ask for vertices or cameras, or restrict the drivers rule
    // this reader out, as it covers just the plain reading of points.
    return format != nullptr && format->driver != nullptr &&
           (EQUAL(format->driver, "KML") || EQUAL(format->driver, "LIBKML")) &&
           !options.ChoosesAnything() && !options.vertices && !options.osmCameras &&
           options.drivers.ownReaders && options.drivers.only.empty();
}

// Returns nullopt where the file is left to the driver, with nothing written to `out`; any status
// returned is the import's final result.
std::optional<Status> ReadKmlPoints(const fs::path& source, ListSink& out,
                                    const ImportOptions& options, ImportReport& report) {
    if (!CheckSourceName(source)) {
        return std::nullopt;
    }
    std::error_code failure;
    const fs::path absolute = fs::absolute(source, failure);
    if (failure || !fs::is_regular_file(absolute, failure)) {
        return std::nullopt;
    }
    const char* driver = IdentifyingDriver(absolute);
    if (driver == nullptr || !EQUAL(driver, "LIBKML")) {
        return std::nullopt;
    }
    // FormatOfName is dereferenced unchecked, which holds only for a source that ReadsKmlStream
    // has accepted. Of the two driver names it lets through, "LIBKML" stands for a KMZ here.
    const bool kmz = EQUAL(FormatOfName(source)->driver, "LIBKML");
    const std::string name = DocumentName(absolute, kmz);
    if (name.empty()) {
        return std::nullopt;
    }
    report = {};
    SpooledLines lines("tarvelin-kml-lines");
    if (!lines.Open()) {
        return std::nullopt;
    }
    GdalErrorCapture capture;
    ImportProgress progress(options.progress, fs::file_size(absolute, failure));
    PlacemarkReader reader(source, lines, options, report, progress, capture);
    KmlDocument document(reader, CPLGetBasename(absolute.c_str()), !kmz);
    reader.Attach(document);
    XmlStream stream(document);
    document.Attach(stream);
    const Status read = stream.Read(name, source);
    // Comes before the other checks, since a stop also leaves a hand-over reason and would
    // otherwise pass for a file the driver should read.
    if (reader.Stopped()) {
        return Status::Stopped();
    }
    // Flushed before the checks, so that a GDAL error raised on the way still counts and the lines
    // are in the spool before Commit.
    reader.Reader().Flush();
    // Commit stands last so that it runs only when all else went well. A file without a single
    // point also goes to the driver.
    if (!read || !document.HandOverReason().empty() || report.points == 0 || capture.Failed() ||
        !capture.Warnings().empty() || !lines.Commit()) {
        report = {};
        return std::nullopt;
    }
    reader.Reader().Report();
    report.defaults = Defaults(reader.Defaults(), report.points);
    reader.Reader().ReportChanges();
    // The first and only write to `out`, made once the whole file has been read and the spool
    // committed.
    return lines.GiveTo(out);
}

}  // namespace tarvelin::geodata

#include "geodata/point_import.h"

#include <cmath>
#include <memory>
#include <set>
#include <string_view>

#include "core/decimal_value.h"
#include "core/number_text.h"
#include "core/quoted_text.h"
#include "geodata/field_spellings.h"
#include "geodata/file_formats.h"
#include "geodata/gdal_errors.h"
#include "geodata/gpx_positions.h"
#include "geodata/list_lines.h"
#include "geodata/list_texts.h"
#include "geodata/lon_lat.h"
#include "geodata/percent_progress.h"
#include "geodata/read_watch.h"
#include "geodata/source_texts.h"
#include "geodata/vector_source.h"
#include "io/file_set.h"
#include "io/output_file.h"
#include "io/stale_temporaries.h"

namespace tarvelin::geodata {

namespace {

struct FieldRole {
    Slot slot;                            // the list's slot it fills
    std::vector<std::string_view> names;  // looked up in this order
    std::string_view defaultText;         // empty: the feature's number
    std::string_view defaultDescription;
};

const std::array<FieldRole, kPointFieldCount>& Roles() {
    static const std::array<FieldRole, kPointFieldCount> roles = {{
        {kId, {"IDX", "ID", "NAME"}, "", "id by feature number"},
        {kType, {"TYPE"}, "1", "type 1"},
        {kSpeet, {"SPEED", "MAXSPEED"}, "0", "speed 0"},
        {kMode, {"DIRTYPE", "DIR_TYPE"}, "0", "direction type 0"},
        {kAngle, {"DIRECTION", "HEADING", "ANGLE"}, "0", "direction 0"},
    }};
    return roles;
}

std::string FieldList(const OGRFeatureDefn& definition) {
    std::string names;
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        names += names.empty() ? "\"" : ", \"";
        names += definition.GetFieldDefn(i)->GetNameRef();
        names += "\"";
    }
    return names.empty() ? "it has no fields" : "its fields are " + names;
}

// NaN and infinities fail too.
bool IsLonLat(double lon, double lat) {
    return lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90;
}

enum class GeometryKind { kPoints, kLine, kPolygon, kEmpty, kOther };

GeometryKind KindOf(const OGRGeometry* geometry) {
    if (geometry == nullptr || geometry->IsEmpty()) {
        return GeometryKind::kEmpty;
    }
    const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
    if (IsPointType(type)) {
        return GeometryKind::kPoints;
    }
    if (IsLineType(type)) {
        return GeometryKind::kLine;
    }
    if (OGR_GT_IsSurface(type) || OGR_GT_IsSubClassOf(type, wkbMultiSurface) ||
        OGR_GT_IsSubClassOf(type, wkbPolyhedralSurface)) {
        return GeometryKind::kPolygon;
    }
    return GeometryKind::kOther;
}

void CountSkipped(GeometryKind kind, std::uint64_t feature, SkippedFeatures& skipped) {
    switch (kind) {
        case GeometryKind::kLine:
            ++skipped.lines;
            break;
        case GeometryKind::kPolygon:
            ++skipped.polygons;
            break;
        case GeometryKind::kEmpty:
            ++skipped.empty;
            break;
        default:
            ++skipped.other;
            break;
    }
    if (skipped.firstNumbers.size() < kSkippedIdsShown) {
        skipped.firstNumbers.push_back(feature);
    }
}

// The fields of one layer for each column, and those an export writes with the coordinates'
// texts where the geometry alone would not give them back.
struct LayerFields {
    std::array<FieldSpellings, kPointFieldCount> roles;
    FieldSpellings lonText;
    FieldSpellings latText;
};

// The field for each column: the one an option names (which must exist), or the first of the
// column's usual names there is, each in all its spellings.
Status FindFields(OGRLayer& layer, const ImportOptions& options, LayerFields& fields) {
    const OGRFeatureDefn& definition = *layer.GetLayerDefn();
    for (std::size_t role = 0; role < kPointFieldCount; ++role) {
        const std::string& named = options.fields[role];
        FieldSpellings& spellings = fields.roles[role];
        if (named.empty()) {
            spellings.Find(definition, Roles()[role].names);
            continue;
        }
        spellings.Find(definition, {named});
        if (spellings.Empty()) {
            return Status::Error("No field \"" + named + "\" in layer \"" + layer.GetName() +
                                 "\": " + FieldList(definition));
        }
    }
    fields.lonText.Find(definition, {kSlots[kLonit].field});
    fields.latText.Find(definition, {kSlots[kLatit].field});
    return {};
}

// Spares the driver the fields and styles no column reads (a GPX has some twenty); a filter
// may need them, so only without one.
void IgnoreOtherFields(OGRLayer& layer, const LayerFields& fields) {
    const OGRFeatureDefn& definition = *layer.GetLayerDefn();
    std::vector<bool> used(static_cast<std::size_t>(definition.GetFieldCount()));
    for (const FieldSpellings* spellings : {&fields.lonText, &fields.latText}) {
        for (const int index : spellings->Indices()) {
            used[static_cast<std::size_t>(index)] = true;
        }
    }
    for (const FieldSpellings& spellings : fields.roles) {
        for (const int index : spellings.Indices()) {
            used[static_cast<std::size_t>(index)] = true;
        }
    }
    CPLStringList ignored;
    ignored.AddString("OGR_STYLE");
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) {
            ignored.AddString(definition.GetFieldDefn(static_cast<int>(i))->GetNameRef());
        }
    }
    // Only a saving: a driver that cannot ignore fields reads them all.
    layer.SetIgnoredFields(const_cast<const char**>(ignored.List()));
}

// How often each column took its default, over all layers read.
using DefaultCounts = std::array<std::uint64_t, kPointFieldCount>;

// A carriage return is data in a point list, also before the CR LF that ends a line.
bool HoldsListBreak(std::string_view text) {
    return text.find_first_of(",\n") != std::string_view::npos;
}

// The ids of the usual id fields that a point list cannot hold, which their features' numbers
// replace; the first feature is named.
class ReplacedIds {
  public:
    void Add(const std::string& where, const std::string& field) {
        if (count_++ == 0) {
            field_ = field;
            first_ = where;
        }
    }

    // One warning for them all, none when there were none.
    void Report(std::vector<std::string>& changes) const {
        if (count_ == 0) {
            return;
        }
        changes.push_back(CountText(count_, "id") + " of the field \"" + field_ +
                          (count_ == 1 ? "\" holds" : "\" hold") +
                          " a comma or a line break, which a point list cannot: the feature's "
                          "number stands in (first: " +
                          first_ + ")");
    }

  private:
    std::uint64_t count_ = 0;
    std::string field_;
    std::string first_;
};

class LineWriter {
  public:
    LineWriter(OGRLayer& layer, const LayerFields& fields, bool idNamed,
               DefaultCounts& defaultCounts, ReplacedIds& replacedIds)
        : layerName_(layer.GetName()),
          fields_(fields),
          idNamed_(idNamed),
          defaultCounts_(defaultCounts),
          replacedIds_(replacedIds) {}

    // The columns of the feature `number` of all read and `inLayer` of its layer; a failure
    // when a value cannot stand in the list or two spellings of a field disagree.
    Status SetFeature(const OGRFeature& feature, std::uint64_t number, std::uint64_t inLayer) {
        inLayer_ = inLayer;
        for (std::size_t role = 0; role < kPointFieldCount; ++role) {
            std::string& text = slots_[Roles()[role].slot];
            if (double value = 0; fields_.roles[role].NonFinite(feature, value)) {
                return Status::Error(Where() + ": the " +
                                     std::string(kSlots[Roles()[role].slot].gisName) + " " +
                                     DecimalText(value) + " is not a finite number");
            }
            if (Status read = Read(feature, fields_.roles[role], text); !read) {
                return read;
            }
            defaulted_[role] = text.empty();
            if (defaulted_[role]) {
                text = role == 0 ? DecimalText(number) : std::string(Roles()[role].defaultText);
            } else {
                ToSlotText(text);
            }
            // Names such as street addresses: the id only fills a column of the list there.
            if (role == 0 && !idNamed_ && HoldsListBreak(text)) {
                replacedIds_.Add(Where(), fields_.roles[role].Name());
                text = DecimalText(number);
            }
        }
        if (IsHeaderLine(slots_[kId])) {
            return Status::Error(Where() + ": the id \"IDX\" would make the line a header line");
        }
        if (Status read = Read(feature, fields_.lonText, lonText_); !read) {
            return read;
        }
        return Read(feature, fields_.latText, latText_);
    }

    // One line for the point at `lon`, `lat`: the coordinates' own texts where the feature has
    // them and the point still lies there, else the shortest texts of the position.
    Status Append(double lon, double lat, std::string& out) {
        bool lonStored = false;
        bool latStored = false;
        slots_[kLonit] = CoordinateText(lonText_, lon, true, lonStored);
        slots_[kLatit] = CoordinateText(latText_, lat, false, latStored);
        // A position beyond the globe only where the list's own texts say it.
        const bool held = (lonStored || std::abs(lon) <= 180) && (latStored || std::abs(lat) <= 90);
        if (!IsLonLat(lon, lat) && !(held && std::isfinite(lon) && std::isfinite(lat))) {
            return Status::Error(Where() + ": the position " + DecimalText(lon) + ", " +
                                 DecimalText(lat) + " is no WGS 84 longitude and latitude");
        }
        // A carriage return is data in a point list, also before the CR LF that ends a line.
        for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
            if (HoldsListBreak(slots_[slot])) {
                return Status::Error(Where() + ": the " + std::string(kSlots[slot].gisName) + " " +
                                     QuotedText(slots_[slot]) +
                                     " holds a comma or a line break, which a point list cannot");
            }
        }
        for (std::size_t role = 0; role < kPointFieldCount; ++role) {
            defaultCounts_[role] += defaulted_[role] ? 1 : 0;
        }
        AppendListLine(ViewsOf(slots_), out);
        return {};
    }

    std::string Where() const { return FeatureName(inLayer_, layerName_); }

  private:
    Status Read(const OGRFeature& feature, const FieldSpellings& spellings,
                std::string& text) const {
        if (Status read = spellings.Text(feature, text); !read) {
            return Status::Error(Where() + ": " + read.Message());
        }
        return {};
    }

    // `fromStored` tells whether the stored text was taken.
    static std::string CoordinateText(const std::string& stored, double coordinate, bool longitude,
                                      bool& fromStored) {
        if (!stored.empty()) {
            std::string text = stored;
            ToSlotText(text);
            fromStored = IsNumberText(text) && LiesAt(DecimalValue(text), coordinate, longitude);
            if (fromStored) {
                return text;
            }
        }
        return PlainDecimalText(coordinate);
    }

    std::string layerName_;
    const LayerFields& fields_;
    bool idNamed_;
    DefaultCounts& defaultCounts_;
    ReplacedIds& replacedIds_;
    std::uint64_t inLayer_ = 0;
    FieldSlots slots_;
    std::string lonText_;
    std::string latText_;
    std::array<bool, kPointFieldCount> defaulted_{};
};

// "type 1" for each column that took its default, with how often when not always.
std::vector<std::string> Defaults(const DefaultCounts& counts, std::uint64_t points) {
    std::vector<std::string> defaults;
    for (std::size_t role = 0; role < kPointFieldCount; ++role) {
        if (counts[role] > 0) {
            defaults.emplace_back(Roles()[role].defaultDescription);
            if (counts[role] < points) {
                defaults.back() +=
                    " (" + DecimalText(counts[role]) + " of " + CountText(points, "point") + ")";
            }
        }
    }
    return defaults;
}

bool IsTextFile(const std::filesystem::path& path) {
    const FileFormat* format = FormatOfName(path);
    return format != nullptr && format->reader == FormatReader::kPointList;
}

// A point list is read as the jobs read it; the options that pick layers, fields or features
// of a GIS file have nothing to apply to.
Status ImportList(const std::filesystem::path& source, ListSink& points,
                  const ImportOptions& options, ImportReport& report) {
    if (options.ChoosesAnything()) {
        return Status::Error(ChoiceOutsideGisFile(source));
    }
    report.pointList = true;
    return CopyPointList(source, points, report.points);
}

// The number of features of `layers`, or 0 where a driver would have to read a layer for it.
std::uint64_t FastFeatureCount(const std::vector<OGRLayer*>& layers) {
    std::uint64_t total = 0;
    for (OGRLayer* layer : layers) {
        const GIntBig count =
            layer->TestCapability(OLCFastFeatureCount) ? layer->GetFeatureCount(FALSE) : -1;
        if (count < 0) {
            return 0;
        }
        total += static_cast<std::uint64_t>(count);
    }
    return total;
}

// The size of the file `dataset` reads under the read watch; 0 where it is not watched.
std::uint64_t WatchedSize(GDALDataset& dataset) {
    VSIStatBufL info;
    if (!IsWatchedRead(dataset.GetDescription()) ||
        VSIStatL(dataset.GetDescription(), &info) != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

// Progress by features where every layer counts them without reading them, else by how far
// the file has been read (each layer reads it from its start), else none.
class ImportProgress {
  public:
    ImportProgress(const std::function<void(int)>& report, GDALDataset& dataset,
                   const std::vector<OGRLayer*>& layers)
        : features_(FastFeatureCount(layers)),
          fileSize_(features_ == 0 ? WatchedSize(dataset) : 0),
          percent_(report, features_ > 0 ? features_ : fileSize_ * layers.size()) {}

    // The features that follow are those of the layer numbered `index` from 0.
    void AtLayer(std::size_t index) { layer_ = index; }

    void Feature(std::uint64_t number) {
        if (features_ > 0) {
            percent_.Done(number);
        } else if (fileSize_ > 0) {
            percent_.Done(layer_ * fileSize_ + std::min(WatchedReadPosition(), fileSize_));
        }
    }

  private:
    std::uint64_t features_;
    std::uint64_t fileSize_;
    PercentProgress percent_;
    std::uint64_t layer_ = 0;
};

// Calls `write` with each point of a point or a multi-point, or each vertex of a line, a
// multi-line or a collection of them, in order, until one fails.
template <typename Write>
Status ForEachVertex(const OGRGeometry& geometry, const Write& write) {
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (type == wkbPoint) {
        return write(*geometry.toPoint());
    }
    if (OGR_GT_IsCurve(type)) {
        const std::unique_ptr<OGRPointIterator> vertices(geometry.toCurve()->getPointIterator());
        for (OGRPoint vertex; vertices->getNextPoint(&vertex);) {
            if (Status written = write(vertex); !written) {
                return written;
            }
        }
        return {};
    }
    for (const OGRGeometry* part : *geometry.toGeometryCollection()) {
        if (Status written = ForEachVertex(*part, write); !written) {
            return written;
        }
    }
    return {};
}

// Reads the point features of the layers into `out`, which is written out in blocks.
class LayerReader {
  public:
    LayerReader(const std::filesystem::path& source, ListSink& out, DefaultCounts& defaultCounts,
                ImportProgress& progress, ImportReport& report, GdalErrorCapture& capture)
        : source_(source),
          out_(out),
          defaultCounts_(defaultCounts),
          progress_(progress),
          report_(report),
          capture_(capture) {}

    // Readies `layer` to be read: its fields, its filter and its CRS.
    Status Begin(GDALDataset& dataset, OGRLayer& layer, const ImportOptions& options) {
        auto state = std::make_unique<LayerState>();
        state->layer = &layer;
        if (Status found = FindFields(layer, options, state->fields); !found) {
            return found;
        }
        if (!options.where.empty() &&
            layer.SetAttributeFilter(options.where.c_str()) != OGRERR_NONE) {
            return Status::Error("--where \"" + options.where +
                                 "\": " + InUserNames(capture_.Reason(), source_));
        }
        if (options.where.empty()) {
            IgnoreOtherFields(layer, state->fields);
        }
        std::string crs;
        if (Status known = state->toLonLat.Init(SourceCrs(dataset, layer, crs)); !known) {
            return Status::Error("Layer \"" + std::string(layer.GetName()) +
                                 "\": " + known.Message());
        }
        if (report_.crs.empty()) {
            report_.crs = crs;
        }
        state->writer = std::make_unique<LineWriter>(
            layer, state->fields,
            !options.fields[static_cast<std::size_t>(PointField::kId)].empty(), defaultCounts_,
            replacedIds_);
        layers_.push_back(std::move(state));
        return {};
    }

    Status Read(OGRLayer& layer, const OGRFeature& feature, const ImportOptions& options) {
        if (options.stop != nullptr && options.stop->load(std::memory_order_relaxed)) {
            return Status::Stopped();
        }
        LayerState& state = StateOf(layer);
        progress_.Feature(++number_);
        const std::uint64_t inLayer = ++state.features;
        const OGRGeometry* geometry = feature.GetGeometryRef();
        const GeometryKind kind = KindOf(geometry);
        if (kind != GeometryKind::kPoints && !(options.vertices && kind == GeometryKind::kLine)) {
            CountSkipped(kind, inLayer, report_.skipped);
            return {};
        }
        if (Status set = state.writer->SetFeature(feature, number_, inLayer); !set) {
            return set;
        }
        if (Status written = ForEachVertex(
                *geometry, [&](const OGRPoint& point) { return WritePoint(state, point); });
            !written) {
            return written;
        }
        if (lines_.size() >= (1 << 16)) {
            Flush();
        }
        return {};
    }

    // The layers read, with their counts, in the order they were begun.
    void Report() const {
        for (const auto& state : layers_) {
            report_.layers.push_back({state->layer->GetName(), state->points});
        }
    }

    void Flush() {
        out_.Write(lines_);
        lines_.clear();
    }

    void ReportChanges() { replacedIds_.Report(report_.changes); }

  private:
    struct LayerState {
        OGRLayer* layer = nullptr;
        LayerFields fields;
        LonLatTransform toLonLat;
        std::unique_ptr<LineWriter> writer;  // refers to `fields`
        std::uint64_t features = 0;          // read so far, filtered out by --where or not
        std::uint64_t points = 0;
    };

    // Features come layer after layer, or all mixed where a driver reads its layers in one pass.
    LayerState& StateOf(const OGRLayer& layer) {
        if (current_ == nullptr || current_->layer != &layer) {
            for (std::size_t i = 0; i < layers_.size(); ++i) {
                if (layers_[i]->layer == &layer) {
                    current_ = layers_[i].get();
                    progress_.AtLayer(i);
                }
            }
        }
        return *current_;
    }

    Status WritePoint(LayerState& state, const OGRPoint& point) {
        if (point.IsEmpty()) {
            return {};
        }
        double x = point.getX();
        double y = point.getY();
        if (!state.toLonLat.Apply(x, y)) {
            return Status::Error(state.writer->Where() + ": no WGS 84 position: " +
                                 InUserNames(capture_.Reason(), source_));
        }
        ++report_.points;
        ++state.points;
        return state.writer->Append(x, y, lines_);
    }

    const std::filesystem::path& source_;
    ListSink& out_;
    DefaultCounts& defaultCounts_;
    ImportProgress& progress_;
    ImportReport& report_;
    GdalErrorCapture& capture_;
    std::vector<std::unique_ptr<LayerState>> layers_;
    LayerState* current_ = nullptr;
    ReplacedIds replacedIds_;
    std::string lines_;
    std::uint64_t number_ = 0;  // features read, over all layers
};

}  // namespace

Status ImportPointList(const std::filesystem::path& source, const std::filesystem::path& points,
                       const ImportOptions& options, ImportReport& report) {
    if (Status free = CheckOutputs({points}, {source}); !free) {
        return free;
    }
    // A shapefile whose export was killed while its files were placed is completed first.
    if (Status completed = CompleteCommit(FolderOf(source)); !completed) {
        return completed;
    }
    ListFile out(points);
    return ReadPoints(source, out, options, report);
}

Status ReadPoints(const std::filesystem::path& source, ListSink& out, const ImportOptions& options,
                  ImportReport& report) {
    report = {};
    if (StartsWithListHeader(source)) {
        return ImportList(source, out, options, report);
    }
    Result<GDALDatasetUniquePtr> dataset =
        OpenVectorSource(source, options.maxMemoryMb, options.drivers);
    if (!dataset) {
        if (IsTextFile(source) && FirstLineHasComma(source)) {
            return ImportList(source, out, options, report);
        }
        return dataset.Failure();
    }
    GdalErrorCapture capture;
    std::vector<OGRLayer*> layers;
    if (options.layer.empty()) {
        Result<std::vector<OGRLayer*>> found = PointLayers(**dataset, source, options.vertices);
        if (!found) {
            return found.Failure();
        }
        layers = std::move(*found);
    } else {
        const Result<OGRLayer*> layer = LayerNamed(**dataset, options.layer, source);
        if (!layer) {
            return layer.Failure();
        }
        layers.push_back(*layer);
    }

    if (EQUAL((*dataset)->GetDriverName(), "GPX")) {
        std::set<std::string> names;
        for (OGRLayer* layer : layers) {
            names.insert(layer->GetName());
        }
        if (Status numbers = CheckGpxPositions(source, names); !numbers) {
            return numbers;
        }
    }
    if (Status opened = out.Open(); !opened) {
        return opened;
    }
    out.Write(ListHeaderLine());
    DefaultCounts defaultCounts{};
    ImportProgress progress(options.progress, **dataset, layers);
    LayerReader reader(source, out, defaultCounts, progress, report, capture);
    for (OGRLayer* layer : layers) {
        if (Status begun = reader.Begin(**dataset, *layer, options); !begun) {
            return begun;
        }
    }
    MemoryWatch memory(options.maxMemoryMb);
    if (Status read = ForEachFeature(**dataset, layers,
                                     [&](OGRLayer& layer, const OGRFeature& feature) {
                                         if (memory.Exceeded()) {
                                             return Status::Error(PathError(
                                                 "Cannot read", source,
                                                 OverBudget(memory.Taken(), options.maxMemoryMb)));
                                         }
                                         return reader.Read(layer, feature, options);
                                     });
        !read) {
        return read;
    }
    reader.Flush();
    reader.Report();
    if (capture.Failed()) {
        return Status::Error(
            PathError("Cannot read", source, InUserNames(capture.Reason(), source)));
    }
    // Only a file without any feature gives an empty list; a filter that matched nothing, or
    // features that are no points, give none.
    if (report.points == 0 && (!options.where.empty() || HasFeature(**dataset))) {
        std::string none = "Layer \"" + report.layers.back().name + "\" of \"" + source.string() +
                           "\" has no point features";
        if (report.skipped.Total() > 0) {
            none += " (" + DescribeSkipped(report.skipped) + ")";
        }
        if (std::string trouble = CsvCoordinateTrouble(**dataset); !trouble.empty()) {
            none += ": " + trouble;
        }
        return Status::Error(none);
    }
    if (report.skipped.empty > 0) {
        if (std::string trouble = CsvCoordinateTrouble(**dataset); !trouble.empty()) {
            report.changes.push_back("the rows skipped as empty geometries: " + trouble);
        }
    }
    report.defaults = Defaults(defaultCounts, report.points);
    for (const std::string& warning : capture.Warnings()) {
        report.warnings.push_back(InUserNames(warning, source));
    }
    reader.ReportChanges();
    return out.Commit();
}

}  // namespace tarvelin::geodata

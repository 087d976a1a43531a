#include "geodata/gpx_reader.h"

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <ogr_p.h>
#include <ogr_spatialref.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "geodata/field_roles.h"
#include "geodata/gdal_errors.h"
#include "geodata/gpx_layout.h"
#include "geodata/gpx_survey.h"
#include "geodata/layer_fields.h"
#include "geodata/line_writer.h"
#include "geodata/lon_lat.h"
#include "geodata/percent_progress.h"
#include "geodata/read_budget.h"
#include "geodata/read_watch.h"
#include "geodata/xml_stream.h"

namespace tarvelin::geodata {

namespace {

namespace fs = std::filesystem;

// The configuration options that change the driver's layers; the environment may set them.
constexpr std::array<const char*, 4> kDriverOptions = {"GPX_N_MAX_LINKS", "GPX_ELE_AS_25D",
                                                       "GPX_SHORT_NAMES", "GPX_USE_EXTENSIONS"};

// Whether the element `element` is the one the driver names the field `field` after: "ogr:x"
// spells "ogr_x".
bool SpellsField(std::string_view element, std::string_view field) {
    if (element.size() != field.size()) {
        return false;
    }
    for (std::size_t i = 0; i < element.size(); ++i) {
        if (element[i] != field[i] && !(element[i] == ':' && field[i] == '_')) {
            return false;
        }
    }
    return true;
}

// A field whose elements are read: one a column or a stored coordinate text is read from, or
// one the driver would warn about where its text is not the number or date it should be.
struct FilledField {
    std::string name;
    int index;
    bool extension;  // its element lies in <extensions>
    bool date;
};

// One point layer read: its fields, the feature its points fill one after another, and the
// writer of its lines.
struct GpxLayer {
    GpxKind kind = GpxKind::kWaypoint;
    GpxDefinition definition;
    LayerFields fields;
    std::vector<int> used;
    std::vector<FilledField> filled;
    std::unique_ptr<OGRFeature> feature;
    std::unique_ptr<LineWriter> writer;
    std::uint64_t features = 0;
};

// Finds the fields of `layer` and whether the driver fills each as plainly as the own reader
// does; false where it does not.
Status PrepareLayer(GpxLayer& layer, const GpxSurvey& survey, const ImportOptions& options,
                    bool& plain) {
    const std::size_t kind = static_cast<std::size_t>(layer.kind);
    const std::string name(GpxPointLayers()[kind].layer);
    if (Status found = FindFields(*layer.definition, name, options, layer.fields); !found) {
        return found;
    }
    std::vector<int> indices = layer.fields.lonText.Indices();
    for (const FieldSpellings* spellings : {&layer.fields.latText}) {
        indices.insert(indices.end(), spellings->Indices().begin(), spellings->Indices().end());
    }
    for (const FieldSpellings& spellings : layer.fields.roles) {
        indices.insert(indices.end(), spellings.Indices().begin(), spellings.Indices().end());
    }
    const int own = GpxOwnFieldCount(layer.kind, survey.version);
    for (const int index : indices) {
        const OGRFieldDefn& field = *layer.definition->GetFieldDefn(index);
        // Dates and links the driver reads in ways of its own.
        if (field.GetType() == OFTDateTime ||
            (index < own && std::string_view(field.GetNameRef()).starts_with("link"))) {
            plain = false;
        }
        layer.used.push_back(index);
    }
    for (int index = 0; index < layer.definition->GetFieldCount(); ++index) {
        const OGRFieldDefn& field = *layer.definition->GetFieldDefn(index);
        const OGRFieldType type = field.GetType();
        if (type == OFTInteger || type == OFTReal || type == OFTDateTime ||
            std::find(layer.used.begin(), layer.used.end(), index) != layer.used.end()) {
            layer.filled.push_back({field.GetNameRef(), index, index >= own, type == OFTDateTime});
        }
    }
    layer.feature = std::make_unique<OGRFeature>(layer.definition.get());
    return {};
}

class PointReader : public XmlHandler {
  public:
    // `extensions`: the driver reads <extensions>.
    PointReader(std::vector<GpxLayer>& layers, bool extensions, const fs::path& source,
                ListSink& out, const ImportOptions& options, ImportReport& report,
                DefaultCounts& defaults, ReplacedIds& replacedIds, PercentProgress& progress,
                std::uint64_t size)
        : extensions_(extensions),
          source_(source),
          out_(out),
          options_(options),
          report_(report),
          defaults_(defaults),
          progress_(progress),
          size_(size),
          memory_(options.maxMemoryMb) {
        for (GpxLayer& layer : layers) {
            const std::string name(GpxPointLayers()[static_cast<std::size_t>(layer.kind)].layer);
            const bool idNamed = !options.fields[static_cast<std::size_t>(PointField::kId)].empty();
            layer.writer =
                std::make_unique<LineWriter>(name, layer.fields, idNamed, defaults_, replacedIds);
            byKind_[static_cast<std::size_t>(layer.kind)] = &layer;
        }
    }

    void Attach(XmlStream& stream) { stream_ = &stream; }
    const Status& Outcome() const { return outcome_; }

    void Flush() {
        out_.Write(lines_);
        lines_.clear();
    }

    void StartElement(std::string_view name, const char* const* attributes) override {
        const std::size_t depth = stream_->Depth() - 1;
        if (point_ != nullptr) {
            if (depth == pointDepth_ + 1) {
                inExtensions_ = name == "extensions" && extensions_;
                Open(name, false);
            } else if (depth == pointDepth_ + 2 && inExtensions_) {
                Open(name, true);
            } else if (field_ != nullptr && inExtensions_) {
                // The driver keeps the elements inside an extension as tags in its text.
                value_ += '<';
                value_.append(name);
                value_ += *attributes == nullptr ? ">" : " ";
                for (const char* const* attribute = attributes; *attribute != nullptr;
                     attribute += 2) {
                    value_.append(attribute[0]).append("=\"").append(attribute[1]).append("\" ");
                }
                if (*attributes != nullptr) {
                    value_ += '>';
                }
            }
            return;
        }
        Count(name, depth);
        for (std::size_t kind = 0; kind < kGpxKinds; ++kind) {
            const GpxPointLayer& layer = GpxPointLayers()[kind];
            if (depth == layer.depth && name == layer.element && byKind_[kind] != nullptr) {
                Begin(*byKind_[kind], depth, attributes);
                return;
            }
        }
    }

    void EndElement(std::string_view name) override {
        if (point_ == nullptr) {
            return;
        }
        const std::size_t depth = stream_->Depth();
        const std::size_t fieldDepth = pointDepth_ + (inExtensions_ ? 2 : 1);
        if (depth == pointDepth_) {
            End();
        } else if (field_ != nullptr && depth == fieldDepth) {
            Fill();
        } else if (field_ != nullptr && depth > fieldDepth && inExtensions_) {
            value_.append("</").append(name).append(">");
        } else if (depth == pointDepth_ + 1) {
            inExtensions_ = false;
        }
    }

    void Text(std::string_view text) override {
        // The driver drops the pieces that begin a line in an extension's text.
        if (field_ != nullptr && !(inExtensions_ && text.starts_with('\n'))) {
            value_.append(text);
        }
    }

  private:
    // The driver's counters of routes, tracks, segments and their points.
    void Count(std::string_view name, std::size_t depth) {
        if (depth == 1 && name == "rte") {
            ++routes_;
            routePoints_ = 0;
        } else if (depth == 1 && name == "trk") {
            ++tracks_;
            segments_ = 0;
        } else if (depth == 2 && name == "trkseg") {
            ++segments_;
            trackPoints_ = 0;
        } else if (depth == 2 && name == "rtept") {
            ++routePoints_;
        } else if (depth == 3 && name == "trkpt") {
            ++trackPoints_;
        }
    }

    void Begin(GpxLayer& layer, std::size_t depth, const char* const* attributes) {
        point_ = &layer;
        pointDepth_ = depth;
        field_ = nullptr;
        for (; *attributes != nullptr; attributes += 2) {
            const std::string_view key = attributes[0];
            if (key == "lat") {
                lat_ = CPLAtof(attributes[1]);
            } else if (key == "lon") {
                lon_ = CPLAtof(attributes[1]);
            }
        }
        OGRFeature& feature = *layer.feature;
        const std::array<std::int64_t, 3> counters =
            layer.kind == GpxKind::kRoutePoint
                ? std::array<std::int64_t, 3>{routes_ - 1, routePoints_ - 1, 0}
                : std::array<std::int64_t, 3>{tracks_ - 1, segments_ - 1, trackPoints_ - 1};
        const int counted = GpxCounterFieldCount(layer.kind);
        for (const int index : layer.used) {
            if (index < counted) {
                feature.SetField(index,
                                 static_cast<int>(counters[static_cast<std::size_t>(index)]));
            } else {
                feature.UnsetField(index);
            }
        }
    }

    void Open(std::string_view name, bool extension) {
        field_ = nullptr;
        for (const FilledField& filled : point_->filled) {
            if (filled.extension == extension &&
                (extension ? SpellsField(name, filled.name) : name == filled.name)) {
                field_ = &filled;
                value_.clear();
                return;
            }
        }
    }

    // The element of a field ended: the driver sets the field to its text, where it has any,
    // and warns of a date it cannot read.
    void Fill() {
        if (!value_.empty()) {
            if (!field_->date) {
                point_->feature->SetField(field_->index, value_.c_str());
            } else if (OGRField date; OGRParseXMLDateTime(value_.c_str(), &date) == 0) {
                CPLError(CE_Warning, CPLE_AppDefined, "Could not parse %s as a valid dateTime",
                         value_.c_str());
            }
        }
        field_ = nullptr;
    }

    void End() {
        GpxLayer& layer = *point_;
        point_ = nullptr;
        inExtensions_ = false;
        if (Status read = Write(layer); !read) {
            outcome_ = read;
            stream_->Stop();
        }
    }

    Status Write(GpxLayer& layer) {
        if (options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed)) {
            return Status::Stopped();
        }
        if (memory_.Exceeded()) {
            return Status::Error(PathError("Cannot read", source_,
                                           OverBudget(memory_.Taken(), options_.maxMemoryMb)));
        }
        progress_.Done(size_ + WatchedReadPosition());
        if (Status set = layer.writer->SetFeature(*layer.feature, ++number_, ++layer.features);
            !set) {
            return set;
        }
        ++report_.points;
        if (Status written = layer.writer->Append(lon_, lat_, lines_); !written) {
            return written;
        }
        if (lines_.size() >= (1 << 16)) {
            Flush();
        }
        return {};
    }

    bool extensions_;
    std::array<GpxLayer*, kGpxKinds> byKind_{};
    const fs::path& source_;
    ListSink& out_;
    const ImportOptions& options_;
    ImportReport& report_;
    DefaultCounts& defaults_;
    PercentProgress& progress_;
    std::uint64_t size_;
    MemoryWatch memory_;
    XmlStream* stream_ = nullptr;
    Status outcome_;
    GpxLayer* point_ = nullptr;
    std::size_t pointDepth_ = 0;
    bool inExtensions_ = false;
    const FilledField* field_ = nullptr;
    std::string value_;
    double lat_ = 0;
    double lon_ = 0;
    std::uint64_t number_ = 0;
    std::string lines_;
    std::int64_t routes_ = 0;
    std::int64_t routePoints_ = 0;
    std::int64_t tracks_ = 0;
    std::int64_t segments_ = 0;
    std::int64_t trackPoints_ = 0;
};

// The layers the import reads, in the driver's order, or none where the options ask for what
// only GDAL reads.
std::vector<GpxKind> KindsRead(const GpxSurvey& survey, const ImportOptions& options) {
    std::vector<GpxKind> kinds;
    for (std::size_t kind = 0; kind < kGpxKinds; ++kind) {
        const bool named = options.layer == GpxPointLayers()[kind].layer;
        if ((options.layer.empty() || named) && survey.points[kind] > 0) {
            kinds.push_back(static_cast<GpxKind>(kind));
        }
    }
    return kinds;
}

// GDAL tries its GPX driver only on a file whose first bytes, as far as a NUL, name <gpx.
bool HeaderNamesGpx(const fs::path& absolute) {
    constexpr std::size_t kHeaderBytes = 1024;
    VSILFILE* file = VSIFOpenL(absolute.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::string header(kHeaderBytes, '\0');
    header.resize(VSIFReadL(header.data(), 1, kHeaderBytes, file));
    static_cast<void>(VSIFCloseL(file));
    return header.substr(0, header.find('\0')).find("<gpx") != std::string::npos;
}

bool OptionsAskForGdal(const ImportOptions& options) {
    for (const char* option : kDriverOptions) {
        if (CPLGetConfigOption(option, nullptr) != nullptr) {
            return true;
        }
    }
    return !options.where.empty();
}

}  // namespace

Status ReadGpxPoints(const fs::path& source, ListSink& out, const ImportOptions& options,
                     ImportReport& report, bool& handedOver) {
    handedOver = true;
    std::error_code failure;
    const fs::path absolute = fs::absolute(source, failure);
    const std::uintmax_t size = fs::file_size(absolute, failure);
    if (failure || OptionsAskForGdal(options) || !HeaderNamesGpx(absolute)) {
        return {};
    }
    if (options.drivers.reading) {
        options.drivers.reading("GPX");
    }
    PercentProgress progress(options.progress, 2 * size);
    GpxSurvey survey;
    if (Status surveyed = SurveyGpx(
            WatchedReadPath(absolute), source, options.stop,
            [&progress] { progress.Done(WatchedReadPosition()); }, survey);
        !surveyed) {
        handedOver = false;
        return surveyed;
    }
    const std::vector<GpxKind> kinds =
        survey.plain ? KindsRead(survey, options) : std::vector<GpxKind>{};
    if (kinds.empty()) {
        return {};
    }
    GdalErrorCapture capture;
    OGRSpatialReference wgs84(SRS_WKT_WGS84_LAT_LONG);
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::vector<GpxLayer> layers;
    layers.reserve(kinds.size());
    bool plain = true;
    for (const GpxKind kind : kinds) {
        GpxLayer& layer = layers.emplace_back();
        layer.kind = kind;
        layer.definition =
            GpxLayerDefinition(kind, survey.version, survey.fields[static_cast<std::size_t>(kind)]);
        if (Status prepared = PrepareLayer(layers.back(), survey, options, plain); !prepared) {
            handedOver = false;
            return prepared;
        }
    }
    if (!plain) {
        return {};
    }
    handedOver = false;
    report = {};
    report.crs = DescribeCrs(&wgs84);
    if (Status opened = out.Open(); !opened) {
        return opened;
    }
    out.Write(ListHeaderLine());
    DefaultCounts defaults{};
    ReplacedIds replacedIds;
    PointReader reader(layers, survey.extensions, source, out, options, report, defaults,
                       replacedIds, progress, size);
    XmlStream stream(reader);
    reader.Attach(stream);
    if (Status read = stream.Read(WatchedReadPath(absolute), source); !read) {
        return read;  // the file changed since the survey
    }
    if (!reader.Outcome()) {
        return reader.Outcome();
    }
    reader.Flush();
    for (const GpxLayer& layer : layers) {
        report.layers.push_back(
            {std::string(GpxPointLayers()[static_cast<std::size_t>(layer.kind)].layer),
             layer.features});
    }
    if (capture.Failed()) {
        return Status::Error(
            PathError("Cannot read", source, InUserNames(capture.Reason(), source)));
    }
    report.defaults = Defaults(defaults, report.points);
    for (const std::string& warning : capture.Warnings()) {
        report.warnings.push_back(InUserNames(warning, source));
    }
    replacedIds.Report(report.changes);
    return out.Commit();
}

}  // namespace tarvelin::geodata

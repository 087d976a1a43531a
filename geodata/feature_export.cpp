#include "geodata/feature_export.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/decimal_value.h"
#include "core/number_text.h"
#include "device/device_format.h"
#include "device/package_reader.h"
#include "geodata/gdal_errors.h"
#include "geodata/lon_lat.h"
#include "geodata/percent_progress.h"
#include "geodata/vector_source.h"
#include "io/file_io.h"
#include "io/point_source.h"
#include "io/stale_temporaries.h"

namespace tarvelin::geodata {

namespace {

namespace fs = std::filesystem;

struct ExtensionDriver {
    std::string_view extension;
    const char* driver;
};

constexpr std::array<ExtensionDriver, 7> kExtensionDrivers = {{
    {".geojson", "GeoJSON"},
    {".json", "GeoJSON"},
    {".kml", "KML"},
    {".gpx", "GPX"},
    {".gpkg", "GPKG"},
    {".csv", "CSV"},
    {".shp", "ESRI Shapefile"},
}};

// How each driver is asked to keep every digit and to show a name and a description.
struct DriverStyle {
    std::string_view driver;
    std::vector<const char*> datasetOptions;
    std::vector<const char*> layerOptions;
    const char* nameField;         // null: none
    const char* descriptionField;  // null: none
};

const DriverStyle& StyleOf(const GDALDriver& driver) {
    static const std::vector<DriverStyle> styles = {
        {"GeoJSON", {}, {"SIGNIFICANT_FIGURES=17"}, nullptr, nullptr},
        {"KML", {"NameField=name", "DescriptionField=description"}, {}, "name", "description"},
        {"LIBKML", {}, {}, "name", "description"},
        // Fields that are not GPX's own go into <extensions>.
        {"GPX", {"GPX_USE_EXTENSIONS=YES"}, {}, "name", "desc"},
        {"CSV", {}, {"GEOMETRY=AS_XY"}, nullptr, nullptr},
    };
    static const DriverStyle plain{};
    const std::string_view name = const_cast<GDALDriver&>(driver).GetDescription();
    for (const DriverStyle& style : styles) {
        if (style.driver == name) {
            return style;
        }
    }
    return plain;
}

std::vector<const char*> NullTerminated(std::vector<const char*> options) {
    options.push_back(nullptr);
    return options;
}

// GDAL settings for the length of an export, on this thread only. The writers of KML, GPX and
// CSV print coordinates through GDAL's WKT number formatting; the first two settings make it
// keep every digit instead of rounding off what looks like noise. The SQLite-based writers
// (GeoPackage, SQLite) build the spatial index at the end; with SQLite's default 2 MB page
// cache that rereads the file from the system page by page (a million points: 21.5 s, 7 s of
// it in the kernel; with 64 MB, 13 s for about 70 MB more memory).
class ExportSettings {
  public:
    ExportSettings() {
        for (const auto& [key, value] : kSettings) {
            CPLSetThreadLocalConfigOption(key, value);
        }
    }
    ~ExportSettings() {
        for (const auto& setting : kSettings) {
            CPLSetThreadLocalConfigOption(setting.first, nullptr);
        }
    }
    ExportSettings(const ExportSettings&) = delete;
    ExportSettings& operator=(const ExportSettings&) = delete;

  private:
    static constexpr std::array<std::pair<const char*, const char*>, 3> kSettings = {{
        {"OGR_WKT_PRECISION", "17"}, {"OGR_WKT_ROUND", "NO"}, {"OGR_SQLITE_CACHE", "64"},  // in MB
    }};
};

struct FieldSpec {
    const char* name;
    OGRFieldType type;
};

// Feeds the features of one kind to the layer, reusing one feature object. Drivers may put
// fields of their own first (GPX has a fixed schema), so values are set by the index each field
// got, in the order of the specs.
class FeatureSink {
  public:
    bool Init(OGRLayer& layer, const std::vector<FieldSpec>& specs, const DriverStyle& style,
              std::string& error, const GdalErrorCapture& capture) {
        layer_ = &layer;
        std::vector<FieldSpec> all = specs;
        if (style.nameField != nullptr) {
            all.push_back({style.nameField, OFTString});
            all.push_back({style.descriptionField, OFTString});
        }
        for (const FieldSpec& spec : all) {
            OGRFieldDefn field(spec.name, spec.type);
            if (layer.CreateField(&field) != OGRERR_NONE) {
                error = std::string("Cannot create the field \"") + spec.name +
                        "\": " + capture.Reason();
                return false;
            }
            indices_.push_back(layer.GetLayerDefn()->GetFieldIndex(spec.name));
        }
        named_ = style.nameField != nullptr;
        feature_.reset(OGRFeature::CreateFeature(layer.GetLayerDefn()));
        return true;
    }

    template <typename Value>
    void Set(std::size_t spec, Value value) {
        feature_->SetField(indices_[spec], value);
    }

    bool Named() const { return named_; }
    void SetName(const std::string& name, const std::string& description) {
        feature_->SetField(indices_[indices_.size() - 2], name.c_str());
        feature_->SetField(indices_.back(), description.c_str());
    }

    // False, with `error` naming the feature and GDAL's reason, when the layer refused it.
    bool Write(double lon, double lat, std::string& error, const GdalErrorCapture& capture) {
        point_.setX(lon);
        point_.setY(lat);
        feature_->SetGeometry(&point_);
        feature_->SetFID(OGRNullFID);
        if (layer_->CreateFeature(feature_.get()) != OGRERR_NONE) {
            error = "Cannot write feature " + DecimalText(written_ + 1) + ": " + capture.Reason();
            return false;
        }
        ++written_;
        return true;
    }

    std::uint64_t Written() const { return written_; }

  private:
    OGRLayer* layer_ = nullptr;
    std::vector<int> indices_;
    bool named_ = false;
    OGRFeatureUniquePtr feature_;
    OGRPoint point_;
    std::uint64_t written_ = 0;
};

// False, with the reader's error, when reading stopped on an error rather than at the end.
template <typename Reader>
bool EndedWell(const Reader& reader, std::string& error) {
    if (reader.Failed()) {
        error = reader.Error();
    }
    return !reader.Failed();
}

const std::vector<FieldSpec> kPointListFields = {
    {"idx", OFTInteger},    {"type", OFTInteger},   {"speed", OFTReal},
    {"dirtype", OFTString}, {"direction", OFTReal},
};

const std::vector<FieldSpec> kPackageFields = {
    {"index", OFTInteger64}, {"latitude", OFTReal}, {"longitude", OFTReal}, {"heading", OFTInteger},
    {"speed", OFTInteger},   {"type", OFTInteger},  {"id", OFTInteger},     {"dirtype", OFTString},
};

// The id and the type are whole numbers here, as the encoder truncates them; the speed (divided
// before it is truncated) and the heading (whose fraction a reader may want) keep their values.
bool WritePointList(const fs::path& source, OGRLayer& layer, const DriverStyle& style,
                    const std::function<void(int)>& onProgress, ExportReport& report,
                    std::string& error, GdalErrorCapture& capture) {
    PointListFile reader;
    FeatureSink sink;
    if (!reader.Open(source, error) || !sink.Init(layer, kPointListFields, style, error, capture)) {
        return false;
    }
    PercentProgress progress(onProgress, reader.Length());
    PointLine line;
    const FieldSlots& slots = line.slots;
    while (reader.Next(line)) {
        progress.Done(reader.BytesRead());
        if (line.IsHeader()) {
            continue;
        }
        sink.Set(0, Trunc(DecimalValue(slots[kId])));
        sink.Set(1, Trunc(DecimalValue(slots[kType])));
        sink.Set(2, DecimalValue(slots[kSpeet]));
        sink.Set(3, slots[kMode].c_str());
        sink.Set(4, DecimalValue(slots[kAngle]));
        if (sink.Named()) {
            sink.SetName(slots[kId], "type " + slots[kType] + ", speed " + slots[kSpeet] +
                                         ", direction type " + slots[kMode] + ", direction " +
                                         slots[kAngle]);
        }
        if (!sink.Write(DecimalValue(slots[kLonit]), DecimalValue(slots[kLatit]), error, capture)) {
            return false;
        }
    }
    report.features = sink.Written();
    return EndedWell(reader, error);
}

// Degrees that the encoder turns back into `value`. The plain quotient can land a hair below,
// where the truncation would lose one; then a hundred-millionth of a degree away from zero
// keeps it, with a margin no writer's rounding of the last digits can undo.
double Degrees(std::int32_t value) {
    const double degrees = value / 100000.0;
    if (Trunc(degrees * 100000.0) == value) {
        return degrees;
    }
    return (value + std::copysign(0.001, value)) / 100000.0;
}

bool WritePackage(const fs::path& source, OGRLayer& layer, const DriverStyle& style,
                  const std::function<void(int)>& onProgress, ExportReport& report,
                  std::string& error, GdalErrorCapture& capture) {
    const std::unique_ptr<PackageReader> opened = GpsDataFormat().OpenReader(source, error);
    if (!opened) {
        return false;
    }
    PackageReader& reader = *opened;
    FeatureSink sink;
    if (!sink.Init(layer, kPackageFields, style, error, capture)) {
        return false;
    }
    PercentProgress progress(onProgress, reader.RecordCount());
    PackageEntry entry;
    while (reader.Next(entry)) {
        progress.Done(entry.index + 1);
        const PackageRecord& record = entry.record;
        const double lat = Degrees(record.lat);
        const double lon = Degrees(record.lon);
        const int heading = 2 * record.halfAngle;
        const int speed = 10 * record.speed;
        sink.Set(0, static_cast<GIntBig>(entry.index));
        sink.Set(1, lat);
        sink.Set(2, lon);
        sink.Set(3, heading);
        sink.Set(4, speed);
        sink.Set(5, int{record.type});
        sink.Set(6, record.id);
        sink.Set(7, "1");
        if (sink.Named()) {
            sink.SetName(DecimalText(std::int64_t{record.id}),
                         "type " + DecimalText(std::int64_t{record.type}) + ", speed " +
                             DecimalText(std::int64_t{speed}) + ", heading " +
                             DecimalText(std::int64_t{heading}));
        }
        if (!sink.Write(lon, lat, error, capture)) {
            return false;
        }
    }
    report.features = sink.Written();
    return EndedWell(reader, error);
}

// Where GDAL writes an export: hidden, beside the target, with the target's extension so that
// drivers which go by it behave as for the target itself. The dataset's files are those named
// `stem` plus nothing (a file, or a folder some drivers make) or plus an extension (a
// shapefile's .shx, .dbf, .prj ...); each takes the target's stem in place of `stem`.
struct TemporaryDataset {
    explicit TemporaryDataset(const fs::path& out)
        : folder(FolderOf(out)),
          stem("." + out.stem().string() + ".tarvelin-" + DecimalText(std::int64_t{::getpid()})),
          path(folder / (stem + out.extension().string())) {}

    std::vector<fs::path> Files(std::error_code& failure) const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder, failure)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(stem) &&
                (name.size() == stem.size() || name[stem.size()] == '.')) {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    void Remove() const {
        std::error_code ignored;
        for (const fs::path& file : Files(ignored)) {
            fs::remove_all(file, ignored);
        }
    }

    // Synced first, as every output is, so that a crash after the rename cannot leave a
    // target whose data never reached the disk.
    bool Place(const fs::path& out, std::string& error) const {
        std::error_code failure;
        const std::vector<fs::path> files = Files(failure);
        if (failure || files.empty()) {
            error = PathError("Cannot find what GDAL wrote for", out,
                              failure ? failure.message() : "no file");
            Remove();
            return false;
        }
        for (const fs::path& file : files) {
            if (const int errnum = SyncToDisk(file); errnum != 0) {
                error = FileError("Cannot write", out, errnum);
                Remove();
                return false;
            }
        }
        for (const fs::path& file : files) {
            const fs::path target =
                folder / (out.stem().string() + file.filename().string().substr(stem.size()));
            fs::rename(file, target, failure);
            if (failure) {
                error = PathError("Cannot rename to", target, failure.message());
                Remove();
                return false;
            }
        }
        return true;
    }

    fs::path folder;
    std::string stem;
    fs::path path;
};

// What an export killed before its rename left beside `out`: the files of a temporary dataset
// whose process is gone (or is this one, from an earlier failure).
void RemoveStaleTemporaries(const fs::path& out) {
    tarvelin::RemoveStaleTemporaries(
        FolderOf(out), "." + out.stem().string() + ".tarvelin-",
        [](std::string_view rest) { return rest.empty() || rest.front() == '.'; });
}

// The driver that writes `out`: the one `format` names, or else the one its extension stands
// for. Null, with `error` saying why, when there is none or it cannot create vector files.
GDALDriver* OutputDriver(const fs::path& out, const std::string& format, std::string& error) {
    RegisterDrivers();
    std::string name = format;
    if (name.empty()) {
        std::string extension = out.extension().string();
        for (char& c : extension) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        for (const ExtensionDriver& known : kExtensionDrivers) {
            if (known.extension == extension) {
                name = known.driver;
            }
        }
        if (name.empty()) {
            error = "Cannot tell the format of \"" + out.string() +
                    "\" from its extension: name a driver with --format";
            return nullptr;
        }
    }
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
    if (driver == nullptr || driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr ||
        driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr) {
        error = "No GDAL driver \"" + name + "\" that creates vector files";
        return nullptr;
    }
    return driver;
}

bool Export(const fs::path& source, const fs::path& out, GDALDriver& driver,
            const std::function<void(int)>& progress, ExportReport& report, std::string& error) {
    report.package = GpsDataFormat().Sniff(source);
    const DriverStyle& style = StyleOf(driver);
    RemoveStaleTemporaries(out);
    const TemporaryDataset temporary(out);
    GdalErrorCapture capture;
    ExportSettings settings;

    const auto datasetOptions = NullTerminated(style.datasetOptions);
    GDALDatasetUniquePtr dataset(driver.Create(temporary.path.c_str(), 0, 0, 0, GDT_Unknown,
                                               const_cast<char**>(datasetOptions.data())));
    if (!dataset) {
        error = PathError("Cannot create", out, capture.Reason());
        temporary.Remove();
        return false;
    }
    OGRSpatialReference wgs84 = Wgs84();
    const auto layerOptions = NullTerminated(style.layerOptions);
    OGRLayer* layer = dataset->CreateLayer(out.stem().c_str(), &wgs84, wkbPoint,
                                           const_cast<char**>(layerOptions.data()));
    bool written = layer != nullptr;
    if (!written) {
        error = PathError("Cannot create a layer in", out, capture.Reason());
    } else {
        // One transaction where the format has them: a GeoPackage would commit every row.
        const bool transaction = dataset->StartTransaction() == OGRERR_NONE;
        written = report.package
                      ? WritePackage(source, *layer, style, progress, report, error, capture)
                      : WritePointList(source, *layer, style, progress, report, error, capture);
        if (transaction && written && dataset->CommitTransaction() != OGRERR_NONE) {
            error = PathError("Cannot write", out, capture.Reason());
            written = false;
        }
    }
    dataset.reset();
    if (written && capture.Failed()) {
        error = PathError("Cannot write", out, capture.Reason());
        written = false;
    }
    if (!written) {
        temporary.Remove();
        return false;
    }
    if (!temporary.Place(out, error)) {
        return false;
    }
    report.warnings = capture.Warnings();
    return true;
}

}  // namespace

ExportOutcome ExportFeatures(const fs::path& source, const fs::path& out, const std::string& format,
                             const std::function<void(int)>& progress, ExportReport& report,
                             std::string& error) {
    report = {};
    GDALDriver* driver = OutputDriver(out, format, error);
    if (driver == nullptr) {
        return ExportOutcome::kNoFormat;
    }
    report.driver = driver->GetDescription();
    return Export(source, out, *driver, progress, report, error) ? ExportOutcome::kWritten
                                                                 : ExportOutcome::kFailed;
}

}  // namespace tarvelin::geodata

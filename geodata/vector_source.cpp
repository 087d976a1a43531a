#include "geodata/vector_source.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/number_text.h"
#include "geodata/file_formats.h"
#include "geodata/gdal_errors.h"
#include "geodata/geopackage_source.h"
#include "geodata/list_texts.h"
#include "geodata/lon_lat.h"
#include "geodata/read_budget.h"
#include "geodata/read_watch.h"
#include "geodata/source_policy.h"
#include "geodata/source_texts.h"

namespace tarvelin::geodata {

namespace {

namespace fs = std::filesystem;

// The column names the CSV driver may take for coordinates, compared without regard to case:
// X and Y first, so that a point list itself opens with its own columns.
constexpr std::array<const char*, 5> kLongitudeNames = {"X", "LON", "LONGITUDE", "LNG", "LONG"};
constexpr std::array<const char*, 3> kLatitudeNames = {"Y", "LAT", "LATITUDE"};

struct CsvColumns {
    const char* longitude = nullptr;  // null: no such column
    const char* latitude = nullptr;
};

// The first of `names` that a field has, and how many fields have it.
template <std::size_t N>
const char* FirstColumn(const OGRFeatureDefn& definition, const std::array<const char*, N>& names,
                        int& count) {
    for (const char* name : names) {
        count = 0;
        for (int i = 0; i < definition.GetFieldCount(); ++i) {
            count += EQUAL(definition.GetFieldDefn(i)->GetNameRef(), name) ? 1 : 0;
        }
        if (count > 0) {
            return name;
        }
    }
    return nullptr;
}

// A CSV's coordinate columns; a failure when one of them is named twice, which would leave
// open which of the two holds the coordinate.
Status FindCsvColumns(const OGRFeatureDefn& definition, const fs::path& path, CsvColumns& columns) {
    int longitudes = 0;
    int latitudes = 0;
    columns.longitude = FirstColumn(definition, kLongitudeNames, longitudes);
    columns.latitude = FirstColumn(definition, kLatitudeNames, latitudes);
    for (const auto& [name, count] :
         {std::pair{columns.longitude, longitudes}, std::pair{columns.latitude, latitudes}}) {
        if (count > 1) {
            return Status::Error(PathError("Cannot open", path,
                                           DecimalText(std::int64_t{count}) +
                                               " columns are named \"" + name +
                                               "\": which one holds the coordinate is unclear"));
        }
    }
    return {};
}

// `drivers` ends with a null.
GDALDatasetUniquePtr Open(const fs::path& path, const char* const* drivers,
                          const std::vector<std::string>& options) {
    std::vector<const char*> openOptions;
    for (const std::string& option : options) {
        openOptions.push_back(option.c_str());
    }
    openOptions.push_back(nullptr);
    return GDALDatasetUniquePtr(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                          drivers, openOptions.data(), nullptr));
}

GDALDatasetUniquePtr Open(const fs::path& path, const char* driver,
                          const std::vector<std::string>& options) {
    const char* const drivers[] = {driver, nullptr};
    return Open(path, drivers, options);
}

// The source drivers that tell their files by a look at them, and those that can only tell by
// opening one (GPX): GDAL's identification opens the file with those, which for a GPX means
// reading all of it once more. Each list ends with a null.
struct DriverKinds {
    std::vector<const char*> identifying;
    std::vector<const char*> opening;
};

const DriverKinds& KindsOfDrivers() {
    static const DriverKinds kinds = [] {
        DriverKinds found;
        for (const char* const* name = SourceDrivers(); *name != nullptr; ++name) {
            const GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(*name);
            if (driver != nullptr) {
                const bool identifies =
                    driver->pfnIdentify != nullptr || driver->pfnIdentifyEx != nullptr;
                (identifies ? found.identifying : found.opening).push_back(*name);
            }
        }
        found.identifying.push_back(nullptr);
        found.opening.push_back(nullptr);
        return found;
    }();
    return kinds;
}

// The options `driver` opens a source with: its format's, and a CSV's coordinate columns. A CSV
// is opened first without any, to see its columns: the driver's own way of leaving duplicate
// coordinate columns out crashes.
Status OpenOptions(const fs::path& path, const fs::path& shown, const char* driver,
                   std::vector<std::string>& options) {
    if (const FileFormat* format = FormatOfDriver(driver); format != nullptr) {
        options.insert(options.end(), format->openOptions.begin(), format->openOptions.end());
    }
    if (EQUAL(driver, "CSV")) {
        const GDALDatasetUniquePtr plain = Open(path, driver, {});
        if (plain && plain->GetLayerCount() > 0) {
            CsvColumns columns;
            if (Status found = FindCsvColumns(*plain->GetLayer(0)->GetLayerDefn(), shown, columns);
                !found) {
                return found;
            }
            if (columns.longitude != nullptr && columns.latitude != nullptr) {
                options.push_back(std::string("X_POSSIBLE_NAMES=") + columns.longitude);
                options.push_back(std::string("Y_POSSIBLE_NAMES=") + columns.latitude);
            }
        }
    }
    return {};
}

// The drivers that read a file front to back and cannot count its features without reading
// them all: their progress is how far the file has been read.
bool ReadsFrontToBack(const char* driver) {
    return EQUAL(driver, "CSV") || EQUAL(driver, "GPX") || EQUAL(driver, "KML") ||
           EQUAL(driver, "GeoJSONSeq");
}

// `kinds` with only the driver `only` left in them.
DriverKinds Narrowed(const DriverKinds& kinds, const std::string& only) {
    DriverKinds narrowed;
    for (const auto& [from, to] : {std::pair{&kinds.identifying, &narrowed.identifying},
                                   std::pair{&kinds.opening, &narrowed.opening}}) {
        for (const char* name : *from) {
            if (name != nullptr && EQUAL(name, only.c_str())) {
                to->push_back(name);
            }
        }
        to->push_back(nullptr);
    }
    return narrowed;
}

// Tells `choice` that one of `drivers` (null-terminated) is about to read.
void Announce(const DriverChoice& choice, const char* const* drivers) {
    std::string names;
    for (; *drivers != nullptr; ++drivers) {
        names += (names.empty() ? "" : " or ") + std::string(*drivers);
    }
    if (choice.reading && !names.empty()) {
        choice.reading(names);
    }
}

// Whether the layer has a feature whose geometry is of a type `wanted` takes.
template <typename Wanted>
bool HasFeatureOf(OGRLayer& layer, const Wanted& wanted) {
    const OGRwkbGeometryType declared = wkbFlatten(layer.GetGeomType());
    if (declared != wkbUnknown && declared != wkbGeometryCollection && !wanted(declared)) {
        return false;
    }
    // A layer that declares such features and knows that it has features is not read a first
    // time to see one: a feature can be dear to read (GDAL 3.6 takes time quadratic in the
    // number of a GeoJSON feature's properties). Where counting means reading (CSV, GPX), the
    // first feature tells.
    if (wanted(declared) && layer.TestCapability(OLCFastFeatureCount) &&
        layer.GetFeatureCount(FALSE) > 0) {
        return true;
    }
    bool found = false;
    for (const auto& feature : layer) {
        const OGRGeometry* geometry = feature->GetGeometryRef();
        if (geometry != nullptr && !geometry->IsEmpty() && wanted(geometry->getGeometryType())) {
            found = true;
            break;
        }
    }
    layer.ResetReading();
    return found;
}

bool ReadsLayersInOnePass(GDALDataset& dataset) {
    return dataset.TestCapability(ODsCRandomLayerRead) != 0;
}

// What a file without point layers holds instead, where that tells the user what to do.
std::string WhyNoPoints(GDALDataset& dataset, bool vertices) {
    if (std::string trouble = CsvCoordinateTrouble(dataset); !trouble.empty()) {
        return "; " + trouble;
    }
    if (vertices) {
        return {};
    }
    std::string lines;
    std::size_t count = 0;
    const bool onePass = ReadsLayersInOnePass(dataset);
    for (OGRLayer* layer : dataset.GetLayers()) {
        if (onePass ? IsLineType(layer->GetGeomType()) : HasFeatureOf(*layer, IsLineType)) {
            lines += (count++ == 0 ? "\"" : ", \"") + std::string(layer->GetName()) + "\"";
        }
    }
    if (count == 0) {
        return {};
    }
    return "; " + lines + (count == 1 ? " holds" : " hold") +
           " lines or tracks: --vertices takes every vertex of them as a point";
}

// The index of the first field whose name, in any case, is one of `names` or holds `part`.
int FieldLike(const OGRFeatureDefn& definition, std::initializer_list<const char*> names,
              const char* part) {
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        const char* name = definition.GetFieldDefn(i)->GetNameRef();
        for (const char* exact : names) {
            if (EQUAL(name, exact)) {
                return i;
            }
        }
        if (CPLString(name).ifind(part) != std::string::npos) {
            return i;
        }
    }
    return -1;
}

std::string LayerList(GDALDataset& dataset) {
    std::string names;
    for (OGRLayer* layer : dataset.GetLayers()) {
        names += names.empty() ? "" : ", ";
        names += "\"";
        names += layer->GetName();
        names += "\"";
    }
    return names.empty() ? "none" : names;
}

}  // namespace

const char* IdentifyingDriver(const fs::path& absolute) {
    RegisterDrivers();
    const GDALDriverH driver = GDALIdentifyDriverEx(absolute.c_str(), GDAL_OF_VECTOR,
                                                    KindsOfDrivers().identifying.data(), nullptr);
    return driver == nullptr ? nullptr : GDALGetDriverShortName(driver);
}

void RegisterDrivers() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        LockDownGdal();
        GDALAllRegister();
    });
}

bool IsPointType(OGRwkbGeometryType type) {
    const OGRwkbGeometryType flat = wkbFlatten(type);
    return flat == wkbPoint || flat == wkbMultiPoint;
}

bool IsLineType(OGRwkbGeometryType type) {
    const OGRwkbGeometryType flat = wkbFlatten(type);
    return OGR_GT_IsCurve(flat) || OGR_GT_IsSubClassOf(flat, wkbMultiCurve);
}

std::string CsvCoordinateTrouble(GDALDataset& dataset) {
    if (!EQUAL(dataset.GetDriverName(), "CSV")) {
        return {};
    }
    // The coordinate columns of the dataset are numbers: what they failed to read is in the
    // texts of a plain opening.
    const GDALDatasetUniquePtr plain = Open(dataset.GetDescription(), "CSV", {});
    if (!plain || plain->GetLayerCount() == 0) {
        return {};
    }
    OGRLayer& layer = *plain->GetLayer(0);
    const OGRFeatureDefn& definition = *layer.GetLayerDefn();
    CsvColumns columns;
    // A column named twice was refused when the source was opened.
    static_cast<void>(FindCsvColumns(definition, {}, columns));
    const bool degrees = columns.longitude != nullptr && columns.latitude != nullptr;
    const int x = degrees ? definition.GetFieldIndex(columns.longitude)
                          : FieldLike(definition, {"E", "X"}, "east");
    const int y = degrees ? definition.GetFieldIndex(columns.latitude)
                          : FieldLike(definition, {"N", "Y"}, "north");
    if (x < 0 || y < 0) {
        return {};
    }
    std::string example;
    for (const auto& feature : layer) {
        for (const int index : {y, x}) {
            const std::string_view value = feature->GetFieldAsString(index);
            if (!value.empty() && (!degrees || !IsNumberText(value))) {
                example = QuotedExample(value);
                break;
            }
        }
        if (!example.empty()) {
            break;
        }
    }
    if (example.empty()) {
        return {};
    }
    const std::string names = std::string("\"") + definition.GetFieldDefn(x)->GetNameRef() +
                              "\" and \"" + definition.GetFieldDefn(y)->GetNameRef() + "\"";
    if (degrees) {
        return "its coordinate columns " + names + " are not in decimal degrees (such as " +
               example + ")";
    }
    return "its columns " + names + " hold grid coordinates (such as " + example +
           "), not longitude and latitude in decimal degrees";
}

Result<GDALDatasetUniquePtr> OpenVectorSource(const fs::path& path, std::uint64_t maxMemoryMb,
                                              const DriverChoice& choice) {
    if (Status allowed = CheckSourceName(path); !allowed) {
        return allowed;
    }
    RegisterDrivers();
    GdalErrorCapture capture;
    std::error_code failure;
    // Absolute, so that GDAL never takes the name for JSON or XML text or a connection string.
    const fs::path absolute = fs::absolute(path, failure);
    const fs::file_status status = fs::status(absolute, failure);
    if (failure) {
        return Status::Error(PathError("Cannot open", path, failure.message()));
    }
    const bool file = fs::is_regular_file(status);
    const DriverKinds kinds =
        choice.only.empty() ? KindsOfDrivers() : Narrowed(KindsOfDrivers(), choice.only);
    // A folder is read by the drivers that take one (a folder of shapefiles).
    GDALDriverH driver = file || fs::is_directory(status)
                             ? GDALIdentifyDriverEx(absolute.c_str(), GDAL_OF_VECTOR,
                                                    kinds.identifying.data(), nullptr)
                             : nullptr;
    if (driver == nullptr && file) {
        const GdalErrorCapture quiet;
        Announce(choice, kinds.opening.data());
        if (GDALDatasetUniquePtr dataset =
                Open(WatchedReadPath(absolute), kinds.opening.data(), {})) {
            if (Status fits =
                    CheckReadAppetite(absolute, path, dataset->GetDriverName(), maxMemoryMb);
                !fits) {
                return fits;
            }
            return dataset;
        }
    }
    if (driver == nullptr) {
        return Status::Error(
            PathError("Cannot open", path,
                      std::string("not recognized as a file of a format that is read (") +
                          ReadFormatNames() + ")"));
    }
    const char* name = GDALGetDriverShortName(driver);
    if (Status fits = CheckReadAppetite(absolute, path, name, maxMemoryMb); !fits) {
        return fits;
    }
    const char* const announced[] = {name, nullptr};
    Announce(choice, announced);
    std::vector<std::string> options;
    if (Status chosen = OpenOptions(absolute, path, name, options); !chosen) {
        return chosen;
    }
    GDALDatasetUniquePtr dataset;
    if (file && EQUAL(name, "GPKG")) {
        GeoPackageView view;
        if (Status made = view.Make(absolute, path); !made) {
            return made;
        }
        dataset = Open(view.Name(), name, view.OpenOptions());
    } else {
        const bool watched = file && ReadsFrontToBack(name);
        dataset = Open(watched ? fs::path(WatchedReadPath(absolute)) : absolute, name, options);
    }
    if (!dataset) {
        return Status::Error(PathError("Cannot open", path, InUserNames(capture.Reason(), path)));
    }
    return dataset;
}

bool LeftToGpxDriver(const fs::path& path, const DriverChoice& choice) {
    if (!CheckSourceName(path) || (!choice.only.empty() && !EQUAL(choice.only.c_str(), "GPX"))) {
        return false;
    }
    RegisterDrivers();
    const GdalErrorCapture quiet;
    std::error_code failure;
    const fs::path absolute = fs::absolute(path, failure);
    if (failure || !fs::is_regular_file(absolute, failure)) {
        return false;
    }
    const DriverKinds kinds =
        choice.only.empty() ? KindsOfDrivers() : Narrowed(KindsOfDrivers(), choice.only);
    const bool opening =
        std::any_of(kinds.opening.begin(), kinds.opening.end(),
                    [](const char* name) { return name != nullptr && EQUAL(name, "GPX"); });
    return opening && GDALIdentifyDriverEx(absolute.c_str(), GDAL_OF_VECTOR,
                                           kinds.identifying.data(), nullptr) == nullptr;
}

const OGRSpatialReference* SourceCrs(GDALDataset& dataset, OGRLayer& layer,
                                     std::string& description) {
    const OGRSpatialReference* crs = layer.GetSpatialRef();
    if (EQUAL(dataset.GetDriverName(), "CSV")) {
        CsvColumns columns;
        // A column named twice was refused when the source was opened.
        static_cast<void>(FindCsvColumns(*layer.GetLayerDefn(), {}, columns));
        if (columns.longitude != nullptr && columns.latitude != nullptr &&
            !EQUAL(columns.longitude, "X")) {
            description = std::string("WGS 84 (EPSG:4326), as the columns are named ") +
                          columns.longitude + " and " + columns.latitude;
            if (crs != nullptr) {
                description += "; the .prj beside the file is not used";
            }
            return nullptr;
        }
    }
    description = DescribeCrs(crs);
    return crs;
}

Result<OGRLayer*> LayerNamed(GDALDataset& dataset, const std::string& name,
                             const std::filesystem::path& path) {
    OGRLayer* layer = dataset.GetLayerByName(name.c_str());
    if (layer == nullptr) {
        return Status::Error(PathError("No layer \"" + name + "\" in", path,
                                       "its layers are " + LayerList(dataset)));
    }
    return layer;
}

bool HasFeature(GDALDataset& dataset) {
    for (OGRLayer* layer : dataset.GetLayers()) {
        layer->ResetReading();
        const OGRFeatureUniquePtr feature(layer->GetNextFeature());
        layer->ResetReading();
        // A layer may count a feature it cannot give (a GML file that breaks off after it).
        if (feature != nullptr || layer->GetFeatureCount(TRUE) != 0) {
            return true;
        }
    }
    return false;
}

Result<std::vector<OGRLayer*>> PointLayers(GDALDataset& dataset, const std::filesystem::path& path,
                                           bool vertices) {
    const GdalErrorCapture capture;
    const bool onePass = ReadsLayersInOnePass(dataset);
    const bool lines = vertices && !EQUAL(dataset.GetDriverName(), "GPX");
    const auto wanted = [lines](OGRwkbGeometryType type) {
        return IsPointType(type) || (lines && IsLineType(type));
    };
    std::vector<OGRLayer*> layers;
    OGRLayer* firstMayHold = nullptr;
    for (OGRLayer* layer : dataset.GetLayers()) {
        const OGRwkbGeometryType type = wkbFlatten(layer->GetGeomType());
        const bool mayHold = wanted(type) || type == wkbUnknown || type == wkbGeometryCollection;
        if (mayHold && firstMayHold == nullptr) {
            firstMayHold = layer;
        }
        if (onePass ? wanted(type) : mayHold && HasFeatureOf(*layer, wanted)) {
            layers.push_back(layer);
        }
    }
    if (capture.Failed()) {
        return Status::Error(PathError("Cannot read", path, InUserNames(capture.Reason(), path)));
    }
    // A file without any feature (an export of no points) reads as no point rather than as a
    // file of other things.
    if (layers.empty() && firstMayHold != nullptr && !HasFeature(dataset)) {
        layers.push_back(firstMayHold);
    }
    if (layers.empty()) {
        return Status::Error(
            PathError("No layer with point features in", path,
                      "its layers are " + LayerList(dataset) + WhyNoPoints(dataset, vertices)));
    }
    return layers;
}

Status ForEachFeature(GDALDataset& dataset, const std::vector<OGRLayer*>& layers,
                      const std::function<Status(OGRLayer&, const OGRFeature&)>& each) {
    if (!ReadsLayersInOnePass(dataset)) {
        for (OGRLayer* layer : layers) {
            for (const auto& feature : *layer) {
                if (Status done = each(*layer, *feature); !done) {
                    return done;
                }
            }
        }
        return {};
    }
    dataset.ResetReading();
    for (;;) {
        OGRLayer* layer = nullptr;
        const OGRFeatureUniquePtr feature(
            dataset.GetNextFeature(&layer, nullptr, nullptr, nullptr));
        if (!feature) {
            return {};
        }
        if (std::find(layers.begin(), layers.end(), layer) == layers.end()) {
            continue;
        }
        if (Status done = each(*layer, *feature); !done) {
            return done;
        }
    }
}

}  // namespace tarvelin::geodata

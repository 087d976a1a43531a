#include "geodata/vector_source.h"

#include <mutex>

#include "geodata/gdal_errors.h"

namespace tarvelin::geodata {

namespace {

// What the CSV driver takes as coordinate columns, compared without regard to case; X and Y
// first, so that a point list itself opens with its own columns.
const char* const kCsvOpenOptions[] = {
    "X_POSSIBLE_NAMES=X,LON,LONGITUDE,LNG,LONG",
    "Y_POSSIBLE_NAMES=Y,LAT,LATITUDE",
    "KEEP_GEOM_COLUMNS=NO",
    nullptr,
};

GDALDatasetUniquePtr Open(const std::filesystem::path& path, const char* const* openOptions) {
    return GDALDatasetUniquePtr(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR,
                          nullptr, openOptions, nullptr));
}

bool HasPoint(OGRLayer& layer) {
    bool found = false;
    for (const auto& feature : layer) {
        const OGRGeometry* geometry = feature->GetGeometryRef();
        if (geometry != nullptr && !geometry->IsEmpty() &&
            IsPointType(geometry->getGeometryType())) {
            found = true;
            break;
        }
    }
    layer.ResetReading();
    return found;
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

void RegisterDrivers() {
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });
}

bool IsPointType(OGRwkbGeometryType type) {
    const OGRwkbGeometryType flat = wkbFlatten(type);
    return flat == wkbPoint || flat == wkbMultiPoint;
}

GDALDatasetUniquePtr OpenVectorSource(const std::filesystem::path& path, std::string& error) {
    RegisterDrivers();
    GdalErrorCapture capture;
    GDALDatasetUniquePtr dataset = Open(path, nullptr);
    if (dataset && EQUAL(dataset->GetDriverName(), "CSV")) {
        dataset = Open(path, kCsvOpenOptions);
    }
    if (!dataset) {
        error = PathError("Cannot open", path, capture.Reason());
    }
    return dataset;
}

OGRLayer* LayerNamed(GDALDataset& dataset, const std::string& name,
                     const std::filesystem::path& path, std::string& error) {
    OGRLayer* layer = dataset.GetLayerByName(name.c_str());
    if (layer == nullptr) {
        error =
            PathError("No layer \"" + name + "\" in", path, "its layers are " + LayerList(dataset));
    }
    return layer;
}

OGRLayer* FirstPointLayer(GDALDataset& dataset, const std::filesystem::path& path,
                          std::string& error) {
    for (OGRLayer* layer : dataset.GetLayers()) {
        const OGRwkbGeometryType type = wkbFlatten(layer->GetGeomType());
        const bool mayHold =
            IsPointType(type) || type == wkbUnknown || type == wkbGeometryCollection;
        if (mayHold && HasPoint(*layer)) {
            return layer;
        }
    }
    error =
        PathError("No layer with point features in", path, "its layers are " + LayerList(dataset));
    return nullptr;
}

}  // namespace tarvelin::geodata

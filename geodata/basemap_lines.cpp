#include "geodata/basemap_lines.h"

#include <cpl_conv.h>

#include <map>
#include <memory>

#include "geodata/gdal_errors.h"
#include "geodata/lon_lat.h"
#include "geodata/read_budget.h"
#include "geodata/vector_source.h"

namespace tarvelin::geodata {

namespace {

// A point that cannot be transformed ends the line there; what follows starts a new one.
void AddLineString(const OGRSimpleCurve& curve, const LonLatTransform& transform,
                   std::vector<Polyline>& lines) {
    Polyline line;
    for (int i = 0; i < curve.getNumPoints(); ++i) {
        double lon = curve.getX(i);
        double lat = curve.getY(i);
        if (transform.Apply(lon, lat)) {
            line.push_back({lon, lat});
        } else if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    if (line.size() > 1) {
        lines.push_back(std::move(line));
    }
}

void AddGeometry(const OGRGeometry& geometry, const LonLatTransform& transform,
                 std::vector<Polyline>& lines) {
    switch (wkbFlatten(geometry.getGeometryType())) {
        case wkbLineString:
        case wkbLinearRing:
            AddLineString(*geometry.toSimpleCurve(), transform, lines);
            return;
        case wkbPolygon:
            for (const OGRLinearRing* ring : *geometry.toPolygon()) {
                AddLineString(*ring, transform, lines);
            }
            return;
        case wkbMultiLineString:
        case wkbMultiPolygon:
        case wkbGeometryCollection:
            for (const OGRGeometry* part : *geometry.toGeometryCollection()) {
                AddGeometry(*part, transform, lines);
            }
            return;
        case wkbPoint:
        case wkbMultiPoint:
            return;
        default:
            break;
    }
    if (geometry.hasCurveGeometry()) {
        const std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
        if (linear) {
            AddGeometry(*linear, transform, lines);
        }
    }
}

}  // namespace

Status ReadBasemapLines(const std::filesystem::path& path, std::vector<Polyline>& lines,
                        std::uint64_t maxMemoryMb) {
    // Only geometries are drawn. GDAL 3.6 reads a GeoJSON feature's properties in time
    // quadratic in their number; skipped, a countries file with thousands is read in linear time.
    const CPLConfigOptionSetter noAttributes("ATTRIBUTES_SKIP", "YES", false);
    const Result<GDALDatasetUniquePtr> opened = OpenVectorSource(path, maxMemoryMb);
    if (!opened) {
        return opened.Failure();
    }
    GDALDataset& dataset = **opened;
    GdalErrorCapture capture;
    std::vector<OGRLayer*> layers;
    std::map<const OGRLayer*, LonLatTransform> transforms;
    for (OGRLayer* layer : dataset.GetLayers()) {
        std::string crs;
        if (Status known = transforms[layer].Init(SourceCrs(dataset, *layer, crs)); !known) {
            return Status::Error(PathError("Cannot read", path, known.Message()));
        }
        layers.push_back(layer);
    }
    MemoryWatch memory(maxMemoryMb);
    const Status read =
        ForEachFeature(dataset, layers, [&](OGRLayer& layer, const OGRFeature& feature) {
            if (memory.Exceeded()) {
                return Status::Error(
                    PathError("Cannot read", path, OverBudget(memory.Taken(), maxMemoryMb)));
            }
            if (const OGRGeometry* geometry = feature.GetGeometryRef()) {
                AddGeometry(*geometry, transforms.at(&layer), lines);
            }
            return Status();
        });
    if (!read) {
        return read;
    }
    if (capture.Failed()) {
        return Status::Error(PathError("Cannot read", path, capture.Reason()));
    }
    if (lines.empty()) {
        return Status::Error(PathError("Cannot read", path, "no lines or polygons in it"));
    }
    return {};
}

}  // namespace tarvelin::geodata

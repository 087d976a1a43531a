/*
 * Flattens the geometries of a vector file into polylines of longitude and latitude.
 * ForEachGeometry supplies each geometry with the transform to use, AddGeometry takes it apart
 * recursively, and AddLineString turns each single string or ring into lines appended to the
 * caller's vector. Lines gathered before a failure are not taken out again here.
 */
#include "geodata/basemap_lines.h"

#include <memory>

#include "geodata/lon_lat.h"
#include "geodata/source_geometries.h"
#include "io/file_io.h"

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
            // A moved-from vector has no guaranteed content, so it is emptied before it collects
            // the next run.
            line.clear();
        }
    }
    if (line.size() > 1) {
        lines.push_back(std::move(line));
    }
}

void AddGeometry(const OGRGeometry& geometry, const LonLatTransform& transform,
                 std::vector<Polyline>& lines) {
    // Flattening drops the Z and M parts of the type, so a line string with heights takes the same
    // case as a flat one.
    switch (wkbFlatten(geometry.getGeometryType())) {
        case wkbLineString:
        case wkbLinearRing:
            AddLineString(*geometry.toSimpleCurve(), transform, lines);
            return;
        case wkbPolygon:
            // The iteration covers the outer ring and the holes, so a hole becomes a line as well.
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
    // Curve types have no case above. getLinearGeometry returns a new geometry that the caller
    // owns, and as it holds no curves the recursion ends. Other types without a case add nothing.
    if (geometry.hasCurveGeometry()) {
        const std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
        if (linear) {
            AddGeometry(*linear, transform, lines);
        }
    }
}

}  // namespace

Status ReadBasemapLines(const std::filesystem::path& path, std::vector<Polyline>& lines,
                        std::uint64_t maxMemoryMb, const DriverChoice& choice) {
    if (Status read = ForEachGeometry(
            path, maxMemoryMb,
            [&lines](const OGRGeometry& geometry, const LonLatTransform& transform) {
                AddGeometry(geometry, transform, lines);
                return Status();
            },
            choice);
        !read) {
        return read;
    }
    // This looks at the whole vector, so the caller must pass it empty: lines already in it would
    // hide a file that has none.
    if (lines.empty()) {
        return Status::Error(PathError("Cannot read", path, "no lines or polygons in it"));
    }
    return {};
}

}  // namespace tarvelin::geodata

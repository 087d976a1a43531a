#include "geodata/polygon_areas.h"

#include <ogr_api.h>
#include <ogr_geometry.h>

#include <vector>

#include "geodata/source_geometries.h"
#include "io/file_io.h"

namespace tarvelin::geodata {

namespace {

struct PreparedDeleter {
    void operator()(OGRPreparedGeometry* prepared) const { OGRDestroyPreparedGeometry(prepared); }
};

// One polygon, prepared for GEOS's point tests, behind its envelope.
struct Area {
    std::unique_ptr<OGRPolygon> polygon;
    std::unique_ptr<OGRPreparedGeometry, PreparedDeleter> prepared;
    OGREnvelope envelope;
};

class PreparedAreas : public PolygonAreas {
  public:
    bool Holds(double lon, double lat) const override {
        OGRPoint point(lon, lat);
        for (const Area& area : areas_) {
            // On the boundary is inside: intersects, not contains.
            const OGREnvelope& box = area.envelope;
            if (lon >= box.MinX && lon <= box.MaxX && lat >= box.MinY && lat <= box.MaxY &&
                OGRPreparedGeometryIntersects(area.prepared.get(), OGRGeometry::ToHandle(&point))) {
                return true;
            }
        }
        return false;
    }

    // False when a point of it cannot be transformed.
    bool Add(const OGRPolygon& polygon, const LonLatTransform& transform) {
        auto copy = std::make_unique<OGRPolygon>(polygon);
        if (!transform.IsIdentity()) {
            for (OGRLinearRing* ring : *copy) {
                for (int i = 0; i < ring->getNumPoints(); ++i) {
                    double lon = ring->getX(i);
                    double lat = ring->getY(i);
                    if (!transform.Apply(lon, lat)) {
                        return false;
                    }
                    ring->setPoint(i, lon, lat);
                }
            }
        }
        Area area;
        copy->getEnvelope(&area.envelope);
        area.prepared.reset(OGRCreatePreparedGeometry(OGRGeometry::ToHandle(copy.get())));
        area.polygon = std::move(copy);
        areas_.push_back(std::move(area));
        return true;
    }

    bool Empty() const { return areas_.empty(); }

  private:
    std::vector<Area> areas_;
};

// False when a polygon of it cannot be transformed.
bool AddGeometry(const OGRGeometry& geometry, const LonLatTransform& transform,
                 PreparedAreas& areas) {
    switch (wkbFlatten(geometry.getGeometryType())) {
        case wkbPolygon:
            return areas.Add(*geometry.toPolygon(), transform);
        case wkbMultiPolygon:
        case wkbGeometryCollection:
            for (const OGRGeometry* part : *geometry.toGeometryCollection()) {
                if (!AddGeometry(*part, transform, areas)) {
                    return false;
                }
            }
            return true;
        default:
            break;
    }
    if (geometry.hasCurveGeometry()) {
        const std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
        return !linear || AddGeometry(*linear, transform, areas);
    }
    return true;
}

}  // namespace

Result<std::unique_ptr<PolygonAreas>> ReadPolygonAreas(const std::filesystem::path& path,
                                                       std::uint64_t maxMemoryMb) {
    if (!OGRGeometryFactory::haveGEOS()) {
        return Status::Error(
            PathError("Cannot test points against", path, "this GDAL was built without GEOS"));
    }
    auto areas = std::make_unique<PreparedAreas>();
    if (Status read = ForEachGeometry(
            path, maxMemoryMb,
            [&](const OGRGeometry& geometry, const LonLatTransform& transform) {
                return AddGeometry(geometry, transform, *areas)
                           ? Status()
                           : Status::Error(PathError("Cannot read", path,
                                                     "a polygon cannot be transformed to WGS 84"));
            });
        !read) {
        return read;
    }
    if (areas->Empty()) {
        return Status::Error(PathError("Cannot read", path, "no polygons in it"));
    }
    return std::unique_ptr<PolygonAreas>(std::move(areas));
}

}  // namespace tarvelin::geodata

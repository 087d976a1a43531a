/*
 * Collects the polygons of a vector source as WGS 84 rings and answers whether a point lies in one
 * of them. ReadPolygonRings flattens each geometry into PolygonRings: one list of rings for all
 * polygons, and in `firsts` the index where each polygon's rings begin. PreparePolygonAreas cuts
 * that list up again and builds a prepared GEOS geometry for each polygon. Holds then tries them
 * in turn, so its points must be in WGS 84 longitude and latitude as well.
 */
#include "geodata/polygon_areas.h"

#include <ogr_api.h>
#include <ogr_geometry.h>

#include "geodata/source_geometries.h"
#include "io/file_io.h"

namespace tarvelin::geodata {

namespace {

// False when a point of it cannot be transformed.
bool AddPolygon(const OGRPolygon& polygon, const LonLatTransform& transform,
                PolygonRings& polygons) {
    if (polygon.IsEmpty()) {
        return true;  // no ring: nothing lies in it
    }
    // A polygon with two holes followed by a plain one gives `firsts` {0, 3} and four rings. It is
    // set before the rings are added, as it is the index of the first of them.
    polygons.firsts.push_back(polygons.rings.size());
    // The outer ring comes first, then the holes. Add relies on this order, because OGRPolygon
    // takes the first ring it is given for the outer one.
    for (const OGRLinearRing* ring : polygon) {
        Polyline& line = polygons.rings.emplace_back();
        for (int i = 0; i < ring->getNumPoints(); ++i) {
            double lon = ring->getX(i);
            double lat = ring->getY(i);
            // A failure leaves a half-filled ring behind; ReadPolygonRings turns it into an error,
            // and `polygons` is not to be used then.
            if (!transform.Apply(lon, lat)) {
                return false;
            }
            line.push_back({lon, lat});
        }
    }
    return true;
}

// False when a polygon of it cannot be transformed.
bool AddGeometry(const OGRGeometry& geometry, const LonLatTransform& transform,
                 PolygonRings& polygons) {
    // wkbFlatten drops the Z and M variants of a type, so a polygon with heights takes the same
    // case as a flat one.
    switch (wkbFlatten(geometry.getGeometryType())) {
        case wkbPolygon:
            return AddPolygon(*geometry.toPolygon(), transform, polygons);
        case wkbMultiPolygon:
        case wkbGeometryCollection:
            // Calls itself for each part, so collections within collections are followed to their
            // polygons.
            for (const OGRGeometry* part : *geometry.toGeometryCollection()) {
                if (!AddGeometry(*part, transform, polygons)) {
                    return false;
                }
            }
            return true;
        default:
            break;
    }
    // Arcs are approximated by straight segments, which turns a curve polygon into a plain one
    // that the cases above accept.
    if (geometry.hasCurveGeometry()) {
        const std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
        return !linear || AddGeometry(*linear, transform, polygons);
    }
    // Points and lines hold no area: they are passed over without a failure.
    return true;
}

struct PreparedDeleter {
    void operator()(OGRPreparedGeometry* prepared) const { OGRDestroyPreparedGeometry(prepared); }
};

// One polygon, prepared for GEOS's point tests, behind its envelope.
struct Area {
    // Declared before `prepared`, so it is destroyed after it: the prepared geometry is built from
    // this polygon and must not outlive it.
    std::unique_ptr<OGRPolygon> polygon;
    std::unique_ptr<OGRPreparedGeometry, PreparedDeleter> prepared;
    OGREnvelope envelope;
};

class PreparedAreas : public PolygonAreas {
  public:
    // Polygons are tested one by one, so a point in the hole of one still counts when another
    // covers it.
    bool Holds(double lon, double lat) const override {
        OGRPoint point(lon, lat);
        for (const Area& area : areas_) {
            // On the boundary is inside: intersects, not contains.
            const OGREnvelope& box = area.envelope;
            // The four comparisons spare most far points the costlier GEOS test, which runs only
            // when the point is within the envelope or on its edge.
            if (lon >= box.MinX && lon <= box.MaxX && lat >= box.MinY && lat <= box.MaxY &&
                OGRPreparedGeometryIntersects(area.prepared.get(), OGRGeometry::ToHandle(&point))) {
                return true;
            }
        }
        return false;
    }

    // The polygon of the rings from `first` up to `end`.
    void Add(const std::vector<Polyline>& rings, std::size_t first, std::size_t end) {
        auto polygon = std::make_unique<OGRPolygon>();
        for (std::size_t i = first; i < end; ++i) {
            auto ring = std::make_unique<OGRLinearRing>();
            // FALSE skips zeroing the new points, as the loop below sets each of them.
            ring->setNumPoints(static_cast<int>(rings[i].size()), FALSE);
            for (std::size_t at = 0; at < rings[i].size(); ++at) {
                ring->setPoint(static_cast<int>(at), rings[i][at].lon, rings[i][at].lat);
            }
            // The polygon takes ownership of the ring, hence release().
            polygon->addRingDirectly(ring.release());
        }
        Area area;
        polygon->getEnvelope(&area.envelope);
        // Prepared only once the rings are complete. Moving the unique_ptr afterwards leaves the
        // polygon at the same address.
        area.prepared.reset(OGRCreatePreparedGeometry(OGRGeometry::ToHandle(polygon.get())));
        area.polygon = std::move(polygon);
        areas_.push_back(std::move(area));
    }

  private:
    std::vector<Area> areas_;
};

}  // namespace

Status ReadPolygonRings(const std::filesystem::path& path, PolygonRings& polygons,
                        std::uint64_t maxMemoryMb, const DriverChoice& choice) {
    polygons = {};
    if (Status read = ForEachGeometry(
            path, maxMemoryMb,
            [&](const OGRGeometry& geometry, const LonLatTransform& transform) {
                return AddGeometry(geometry, transform, polygons)
                           ? Status()
                           : Status::Error(PathError("Cannot read", path,
                                                     "a polygon cannot be transformed to WGS 84"));
            },
            choice);
        !read) {
        return read;
    }
    // Also reached when the source has only empty polygons, since AddPolygon records nothing for
    // them.
    if (polygons.firsts.empty()) {
        return Status::Error(PathError("Cannot read", path, "no polygons in it"));
    }
    return {};
}

Result<std::unique_ptr<PolygonAreas>> PreparePolygonAreas(const PolygonRings& polygons,
                                                          const std::filesystem::path& path) {
    if (!OGRGeometryFactory::haveGEOS()) {
        return Status::Error(
            PathError("Cannot test points against", path, "this GDAL was built without GEOS"));
    }
    auto areas = std::make_unique<PreparedAreas>();
    for (std::size_t i = 0; i < polygons.firsts.size(); ++i) {
        // A polygon ends where the next begins, the last one at the end of the list: `firsts` {0,
        // 3} with four rings gives 0 up to 3 and 3 up to 4.
        const std::size_t end =
            i + 1 < polygons.firsts.size() ? polygons.firsts[i + 1] : polygons.rings.size();
        areas->Add(polygons.rings, polygons.firsts[i], end);
    }
    return std::unique_ptr<PolygonAreas>(std::move(areas));
}

}  // namespace tarvelin::geodata

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/status.h"
#include "geodata/driver_choice.h"
#include "mapping/polyline.h"

namespace tarvelin::geodata {

// Polygons as plain data, so that they cross from the GIS reader: every ring in WGS 84
// longitude and latitude, each polygon's outer ring first and then its holes; `firsts` holds
// the index of each polygon's outer ring, in ascending order, the first of them 0.
struct PolygonRings {
    std::vector<Polyline> rings;
    std::vector<std::size_t> firsts;
};

// The polygons of a vector file, to tell which points lie in them.
class PolygonAreas {
  public:
    virtual ~PolygonAreas() = default;
    // Whether WGS 84 `lon`, `lat` lies in one of the polygons or on its boundary (not in a
    // hole).
    virtual bool Holds(double lon, double lat) const = 0;
};

// Every polygon and multi-polygon of every layer of a file that OpenVectorSource opens, as WGS
// 84 longitude and latitude (transformed when a layer has another CRS; curves as their linear
// approximation). Fails, naming the file and the reason, when it cannot be read or holds no
// polygon, or when reading it would take more than `maxMemoryMb`. `choice` narrows the drivers
// to one and hears which one reads.
Status ReadPolygonRings(const std::filesystem::path& path, PolygonRings& polygons,
                        std::uint64_t maxMemoryMb, const DriverChoice& choice = {});

// The polygons prepared for GEOS's point tests. Fails when this GDAL was built without GEOS;
// `path` is the file they came from, for the message.
Result<std::unique_ptr<PolygonAreas>> PreparePolygonAreas(const PolygonRings& polygons,
                                                          const std::filesystem::path& path);

}  // namespace tarvelin::geodata

#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/status.h"

namespace tarvelin::geodata {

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
// polygon, or when reading it would take more than `maxMemoryMb`.
Result<std::unique_ptr<PolygonAreas>> ReadPolygonAreas(const std::filesystem::path& path,
                                                       std::uint64_t maxMemoryMb);

}  // namespace tarvelin::geodata

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"
#include "geodata/driver_choice.h"
#include "mapping/polyline.h"

namespace tarvelin::geodata {

// Every line string and every polygon ring of every layer of a vector file that
// OpenVectorSource opens (a countries file, roads, coasts), as WGS 84 longitude and latitude,
// transformed when a layer has another CRS; curves come as their linear approximation and points
// are left out. Fails, naming the file and GDAL's reason, when it cannot be read or holds no
// line, or when reading it would take more than `maxMemoryMb`. `choice` narrows the drivers to
// one and hears which one reads.
Status ReadBasemapLines(const std::filesystem::path& path, std::vector<Polyline>& lines,
                        std::uint64_t maxMemoryMb, const DriverChoice& choice = {});

}  // namespace tarvelin::geodata

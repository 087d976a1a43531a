#pragma once

#include <ogr_geometry.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/status.h"
#include "geodata/driver_choice.h"
#include "geodata/lon_lat.h"

namespace tarvelin::geodata {

// Calls `each` with the geometry of every feature of every layer of a file that
// OpenVectorSource opens, and the transformation of its layer to WGS 84, until `each` fails or
// the reading takes more than `maxMemoryMb`.
// Attributes are not read: GDAL 3.6 reads a GeoJSON feature's properties in time quadratic in
// their number, so a countries file with thousands is read in linear time without them. Fails,
// naming the file and GDAL's reason, when the file cannot be read, or with what `each` gave.
// `choice` narrows the drivers to one and hears which one reads.
Status ForEachGeometry(
    const std::filesystem::path& path, std::uint64_t maxMemoryMb,
    const std::function<Status(const OGRGeometry&, const LonLatTransform&)>& each,
    const DriverChoice& choice = {});

}  // namespace tarvelin::geodata

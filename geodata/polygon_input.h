#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/status.h"
#include "geodata/polygon_areas.h"

namespace tarvelin::geodata {

// The polygons of the vector file `path` for a filter's --within, as ReadPolygonRings gives
// them within `maxMemoryMb`, read by the GIS reader (a process of its own, see
// gis_reader/reader_process.h) and prepared for the point tests in the geodata module.
// `secondDriver` says why the file was read a second time with another driver; it stays empty
// when it was not.
Result<std::unique_ptr<PolygonAreas>> ReadPolygonInput(const std::filesystem::path& path,
                                                       std::uint64_t maxMemoryMb,
                                                       std::string& secondDriver);

}  // namespace tarvelin::geodata

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"
#include "mapping/polyline.h"

namespace tarvelin::geodata {

// The lines and polygon outlines of the vector file `path` for a map's --basemap, as
// ReadBasemapLines gives them within `maxMemoryMb`, read by the GIS reader (a process of its own,
// see gis_reader/reader_process.h). `secondDriver` says why the file was read a second time with
// another driver; it stays empty when it was not.
Status ReadBasemapInput(const std::filesystem::path& path, std::vector<Polyline>& lines,
                        std::uint64_t maxMemoryMb, std::string& secondDriver);

}  // namespace tarvelin::geodata

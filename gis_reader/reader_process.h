#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"
#include "geodata/list_lines.h"
#include "geodata/point_import.h"
#include "geodata/polygon_areas.h"
#include "mapping/polyline.h"

namespace tarvelin::gis_reader {

// Reads the points of the GIS file `source` as geodata::ReadPoints does, but in the GIS reader
// at `reader`, a process of its own in a sandbox: the same lines reach `out`, the same report
// and failures come back, `options.progress` hears the progress and a raised `options.stop`
// ends the reader at once (a stop, nothing committed). A reader that crashes or ends without
// its result fails with `the GIS reader stopped on "SOURCE" (signal 11 in the LIBKML driver)`,
// and nothing is committed. Where a driver is known to crash on files that another reads, the
// source is read once more with that one, and report.secondDriver says so.
Status ReadInReaderProcess(const std::filesystem::path& reader, const std::filesystem::path& source,
                           geodata::ListSink& out, const geodata::ImportOptions& options,
                           geodata::ImportReport& report);

// The lines and polygon outlines of `source` for a map, as geodata::ReadBasemapLines gives
// them within `maxMemoryMb`, read in the reader the same way; `secondDriver` is set as
// report.secondDriver is above.
Status ReadBasemapInReaderProcess(const std::filesystem::path& reader,
                                  const std::filesystem::path& source, std::vector<Polyline>& lines,
                                  std::uint64_t maxMemoryMb, std::string& secondDriver);

// The polygons of `source` for a filter, as geodata::ReadPolygonRings gives them within
// `maxMemoryMb`, read in the reader the same way.
Status ReadPolygonsInReaderProcess(const std::filesystem::path& reader,
                                   const std::filesystem::path& source,
                                   geodata::PolygonRings& polygons, std::uint64_t maxMemoryMb,
                                   std::string& secondDriver);

}  // namespace tarvelin::gis_reader

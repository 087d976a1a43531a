#pragma once

#include <filesystem>
#include <optional>

#include "core/status.h"
#include "geodata/import_report.h"
#include "geodata/list_lines.h"
#include "geodata/point_import.h"

namespace tarvelin::geodata {

// Whether ReadKmlPoints is to try `source` with `options` first: a .kml or .kmz file read with
// no layer, field, filter, vertices or driver chosen, the program's own readers allowed.
bool ReadsKmlStream(const std::filesystem::path& source, const ImportOptions& options);

// Reads the points of a KML file, or of the KML document in a KMZ, in one pass through GDAL's
// file functions (the read watch and /vsizip/), in memory that does not grow with the file: the
// same lines, report and progress that ReadPoints gives through GDAL's LIBKML driver. Nothing
// reaches `out` before the whole file has been read. Gives nothing where the driver is to read
// the file instead: a part this reader does not give exactly as the driver does (see
// kml_document.h), a file without points, or any failure, whose reason the driver gives in its
// own words. A raised `options.stop` gives a stop.
std::optional<Status> ReadKmlPoints(const std::filesystem::path& source, ListSink& out,
                                    const ImportOptions& options, ImportReport& report);

}  // namespace tarvelin::geodata

#pragma once

#include <filesystem>

#include "core/status.h"
#include "geodata/import_report.h"
#include "geodata/list_lines.h"
#include "geodata/point_import.h"

namespace tarvelin::geodata {

// Reads the points of the GPX `source` as ReadPoints reads them through GDAL's GPX driver,
// the same lines, report and failures, but in two reads of the file (a survey of its fields,
// then its points) where the driver makes nine, and in memory that does not grow with the
// file. Where the file or the options ask for anything it does not read exactly as the driver
// does (a filter, a line layer, points outside the schema's places, fields the driver fills in
// ways of its own, anything the driver warns about or refuses), it sets `handedOver` and has
// written nothing: the caller reads the file through GDAL then.
Status ReadGpxPoints(const std::filesystem::path& source, ListSink& out,
                     const ImportOptions& options, ImportReport& report, bool& handedOver);

}  // namespace tarvelin::geodata

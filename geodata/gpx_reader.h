#pragma once

#include <filesystem>

#include "core/status.h"
#include "geodata/import_report.h"
#include "geodata/list_lines.h"
#include "geodata/point_import.h"

namespace tarvelin::geodata {

// Reads the points of the GPX `source` as ReadPoints reads them through GDAL's GPX driver,
// the same lines, report and failures, but in one read of the file where the driver makes
// nine, and in memory that does not grow with the file. The read surveys the file's fields as
// it reads the points (the driver guesses a field's type from all its values), and holds the
// lines in a temporary file until the end shows they are the driver's; where a field found
// late changes a line already read, the file is read a second time with all its fields.
// Where the file or the options ask for anything it does not read exactly as the driver does
// (a filter, a line layer, points outside the schema's places, fields the driver fills in ways
// of its own, anything the driver warns about or refuses), it sets `handedOver` and has
// written nothing: the caller reads the file through GDAL then.
Status ReadGpxPoints(const std::filesystem::path& source, ListSink& out,
                     const ImportOptions& options, ImportReport& report, bool& handedOver);

}  // namespace tarvelin::geodata

#pragma once

#include <filesystem>

#include "core/status.h"
#include "geodata/import_report.h"
#include "geodata/list_lines.h"
#include "geodata/point_import.h"

namespace tarvelin::geodata {

// Whether `source`, which no GIS driver opens, is a point list without a header line all the
// same: a point list's name (.txt) and a comma in its first line.
bool IsListWithoutHeader(const std::filesystem::path& source);

// A point list is read as the jobs read it; the options that pick layers, fields or features
// of a GIS file have nothing to apply to.
Status ImportList(const std::filesystem::path& source, ListSink& points,
                  const ImportOptions& options, ImportReport& report);

}  // namespace tarvelin::geodata

#pragma once

#include <filesystem>

#include "core/status.h"
#include "geodata/list_lines.h"
#include "geodata/point_import.h"

namespace tarvelin::gis_reader {

// The speed cameras of the OpenStreetMap extract `source` as a point list into `out`, header
// line first, what was read in `report` (extractSummary, extractRows). Nothing reaches `out`
// when the extract cannot be read whole.
Status ReadExtractPoints(const std::filesystem::path& source, geodata::ListSink& out,
                         const geodata::ImportOptions& options, geodata::ImportReport& report);

}  // namespace tarvelin::gis_reader

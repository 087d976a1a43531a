#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/status.h"
#include "curation/diff.h"

namespace tarvelin::curation {

// Whether `out` gets the comparison as CSV rows (a .csv name, in any case) rather than as
// features of a GIS file.
bool IsCsvName(const std::filesystem::path& out);

// A header row and one row per added, removed or modified point: kDiffColumns, then the point's
// seven fields (idx,lon,lat,type,speed,dirtype,direction) as the jobs read them, types
// translated as compared. Placed whole or not at all.
Status WriteDiffCsv(const PointInput& oldPoints, const PointInput& newPoints,
                    const DiffResult& result, const TypeMap& types,
                    const std::filesystem::path& out);

// The same rows as point features, through the geodata module's export (any format it writes,
// by the extension of `out`): each row's point with its seven fields and kDiffColumns.
Status WriteDiffFeatures(const PointInput& oldPoints, const PointInput& newPoints,
                         const DiffResult& result, const TypeMap& types,
                         const std::filesystem::path& out, const std::string& format,
                         const std::function<void(int)>& progress);

// Diff, then (unless `out` is empty) the rows to `out`: as CSV for a .csv name, else as
// features in the format of its extension or of the GDAL driver `format` names. `out` is
// checked first, so a refused output or an unknown format costs no reading; nothing is written
// when anything fails.
Status DiffToOutput(const PointInput& oldPoints, const PointInput& newPoints,
                    const DiffOptions& options, const std::filesystem::path& out,
                    const std::string& format, const std::function<void(int)>& progress,
                    DiffResult& result);

}  // namespace tarvelin::curation

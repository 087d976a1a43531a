#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/status.h"
#include "curation/diff.h"

namespace tarvelin::curation {

// Diff, then (unless `out` is empty) the rows to `out`: as CSV for a .csv name, else as
// features in the format of its extension or of the GDAL driver `format` names. `out` is
// checked first, so a refused output or an unknown format costs no reading; nothing is written
// when anything fails.
Status DiffToOutput(const PointInput& oldPoints, const PointInput& newPoints,
                    const DiffOptions& options, const std::filesystem::path& out,
                    const std::string& format, const std::function<void(int)>& progress,
                    DiffResult& result);

}  // namespace tarvelin::curation

#pragma once

#include <filesystem>

#include "core/status.h"
#include "geodata/import_report.h"
#include "geodata/point_import.h"
#include "point_list/point_source.h"

namespace tarvelin {

// The points a job reads and what reading them found.
struct JobPoints {
    PointInput input;
    geodata::ImportReport report;  // a GIS file's; empty for a point list
};

// The points of `source` as every job of both programs reads them, the kind of source told by
// its name (kSourceKinds in job_points.cpp): a GIS file is read through the GIS reader as
// `import` would write it with `options`, which carry its progress and stop; any other file is
// a point list, read where it lies, in which `options` can choose nothing. A failure names the
// file and the reason.
Result<JobPoints> OpenJobPoints(const std::filesystem::path& source,
                                const geodata::ImportOptions& options);

// What the dialog and its map read of `source`: the options of a job given none, and an
// extract that GDAL does not read (.osm.pbf, .osm.gz, .osm.bz2) read for its cameras, as
// --osm-cameras would.
geodata::ImportOptions DialogImportOptions(const std::filesystem::path& source);

}  // namespace tarvelin

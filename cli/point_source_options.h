#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "geodata/point_import.h"
#include "point_list/point_source.h"

namespace tarvelin::cli {

// --layer, the field options and --where: how import and the jobs choose what to read of a GIS
// file. Without `speedField`, no --speed: the command has one of its own, and a GIS file's
// speed comes from the fields import finds by name.
void AddSourceOptions(CLI::App& command, geodata::ImportOptions& options, bool speedField = true);

// How a job tells a GIS file from a point list, for its help.
inline constexpr const char* kJobPointsHelp =
    "The points may come from a GIS file, told by its extension (.gpx .kml .kmz .geojson\n"
    ".json .geojsonl .geojsons .gpkg .shp .csv .fgb .gml .osm, in any case): it is read\n"
    "exactly as \"tarvelin-cli import\" would write it as a point list, with import's\n"
    "--layer, field options and --where, and import's report goes to standard error. Any\n"
    "other name is a point list, read as it is.";

// What import reports besides its count, one line each: "defaults: ...", "crs: ...".
std::string ImportDetailLines(const geodata::ImportReport& report);

// A second driver's read, GDAL's warnings and the features skipped, on standard error.
void PrintImportWarnings(const geodata::ImportReport& report);

// The warning that a reading of `input` met a line longer than 1 MiB, if it did.
void WarnOfLongLine(const PointInput& input);

// The points of `source` for a job, read as OpenJobPoints reads them: a GIS file with a
// progress bar, its warnings, and (unless quiet) import's report on standard error. Nothing
// after the reason was printed.
std::optional<PointInput> ReadJobPoints(const std::string& source,
                                        const geodata::ImportOptions& options, bool quiet);

}  // namespace tarvelin::cli

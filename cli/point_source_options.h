#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "geodata/point_import.h"
#include "point_list/point_source.h"

namespace tarvelin::cli {

// --layer, the field options, --where and --osm-cameras: how import and the jobs choose what to
// read of a GIS file or an OpenStreetMap extract. Without `speedField`, no --speed: the command
// has one of its own, and a GIS file's speed comes from the fields import finds by name. Without
// `cameraTypes`, no --map-types (the type of each kind of camera): merge and diff have one of
// their own, for the lists' types.
void AddSourceOptions(CLI::App& command, geodata::ImportOptions& options, bool speedField = true,
                      bool cameraTypes = true);

// The source options that `options` holds other than their defaults, each as " --name value"
// with the value as a shell reads it: what repeats a reading in another command.
std::string SourceOptionWords(const geodata::ImportOptions& options);

// How a job tells a GIS file from a point list, for its help.
std::string JobPointsHelp();

// What import reports besides its count, one line each: "defaults: ...", "crs: ..." (when the
// source has one), or what an extract's camera reading found.
std::string ImportDetailLines(const geodata::ImportReport& report);

// A second driver's read, GDAL's warnings and the features skipped, on standard error.
void PrintImportWarnings(const geodata::ImportReport& report);

// The warning that a reading of `input` met a line longer than 1 MiB, if it did.
void WarnOfLongLine(const PointInput& input);

}  // namespace tarvelin::cli

#include "cli/point_source_options.h"

#include <fmt/format.h>

#include <cstdio>

#include "cli/commands.h"
#include "cli/messages.h"
#include "geodata/file_formats.h"
#include "osm/camera_types.h"

namespace tarvelin::cli {

std::string JobPointsHelp() {
    return FilledText("The points may come from a GIS file, told by its extension (" +
                      geodata::ReadExtensions() +
                      ", in any case): it is read exactly as \"tarvelin-cli import\" would "
                      "write it as a point list, with import's --layer, field options and "
                      "--where, and import's report goes to standard error. Any other name is a "
                      "point list, read as it is. With --osm-cameras (and --map-types) the "
                      "cameras of an OpenStreetMap extract (.osm.pbf .osm .osm.gz .osm.bz2) are "
                      "read as import reads them.");
}

void AddSourceOptions(CLI::App& command, geodata::ImportOptions& options, bool speedField,
                      bool cameraTypes) {
    using geodata::PointField;
    const auto field = [&options](PointField role) -> std::string& {
        return options.fields[static_cast<std::size_t>(role)];
    };
    command.add_option("--layer", options.layer,
                       "the layer to read (default: every layer with point features)");
    command.add_option("--id", field(PointField::kId), "the field holding the point's id");
    command.add_option("--type", field(PointField::kType), "the field holding the point type");
    if (speedField) {
        command.add_option("--speed", field(PointField::kSpeed), "the field holding the speed");
    }
    command.add_option("--dir-type", field(PointField::kDirType),
                       "the field holding the direction type (0 all round, 2 both ways)");
    command.add_option("--direction", field(PointField::kDirection),
                       "the field holding the heading in degrees");
    command.add_option("--where", options.where,
                       "an OGR SQL attribute filter: only matching features are read");
    command
        .add_option("--max-memory", options.maxMemoryMb,
                    "the memory in MB that reading a GIS file may take; one that would need more "
                    "is refused")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    command.add_flag("--vertices", options.vertices,
                     "every vertex of lines and tracks as a point too (a GPX gives its tracks' "
                     "anyway)");
    command.add_flag("--osm-cameras", options.osmCameras,
                     "read the speed cameras of an OpenStreetMap extract (.osm.pbf .osm .osm.gz "
                     ".osm.bz2)");
    if (!cameraTypes) {
        return;
    }
    command
        .add_option("--map-types", options.mapTypes,
                    "KIND=N,...: the point type of each kind of camera (with --osm-cameras)")
        ->check([](const std::string& changes) {
            const Result<osm::CameraTypes> types = osm::CameraTypes::WithChanges(changes);
            return types ? std::string() : types.Failure().Message();
        });
}

std::string ImportDetailLines(const geodata::ImportReport& report) {
    if (!report.extractSummary.empty()) {
        std::string lines;
        for (const std::string& line : report.extractSummary) {
            lines += line + "\n";
        }
        return lines;
    }
    std::string lines = "defaults: ";
    if (report.defaults.empty()) {
        lines += "none";
    }
    for (std::size_t i = 0; i < report.defaults.size(); ++i) {
        lines += (i == 0 ? "" : ", ") + report.defaults[i];
    }
    lines += "\n";
    // A point list has no coordinate system to name.
    if (!report.crs.empty()) {
        lines += "crs: " + report.crs + "\n";
    }
    return lines;
}

void PrintImportWarnings(const geodata::ImportReport& report) {
    if (!report.secondDriver.empty()) {
        PrintMessage(messages::kWarning + report.secondDriver);
    }
    for (const std::string& warning : report.warnings) {
        PrintMessage(messages::kGdalWarning + warning);
    }
    for (const std::string& change : report.changes) {
        PrintMessage(messages::kWarning + change);
    }
    if (report.skipped.Total() > 0) {
        PrintMessage(messages::kSkippedFeatures + geodata::DescribeSkipped(report.skipped));
    }
}

void WarnOfLongLine(const PointInput& input) {
    if (const LongLine& line = input.FirstLongLine(); line.number > 0) {
        PrintMessage(
            fmt::format(messages::kLongLine, input.Path().string(), line.number, line.length));
    }
}

}  // namespace tarvelin::cli

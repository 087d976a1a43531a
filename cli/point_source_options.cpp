/*
 * Registers the options that choose what is read of a GIS file or an OpenStreetMap extract, writes
 * the same choices back as shell words, and turns an import report into detail lines and warnings.
 * Registration and write-back share the option name constants and the field table, so a name
 * changed there changes in both. The parser stores its values straight into the caller's
 * ImportOptions, which SourceOptionWords can later read to repeat the reading.
 */
#include "cli/point_source_options.h"

#include <fmt/format.h>

#include <cstdio>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/shell_word.h"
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

namespace {

constexpr const char* kLayerOption = "--layer";
constexpr const char* kWhereOption = "--where";
constexpr const char* kMaxMemoryOption = "--max-memory";
constexpr const char* kVerticesOption = "--vertices";
constexpr const char* kOsmCamerasOption = "--osm-cameras";
constexpr const char* kMapTypesOption = "--map-types";

// A row added here is both registered by AddSourceOptions and repeated by SourceOptionWords. The
// role is the index into `options.fields`, so the order of the rows decides only the order of the
// options, not where a value is stored.
const struct FieldOption {
    geodata::PointField role;
    const char* name;
    const char* help;
} kFieldOptions[] = {
    {geodata::PointField::kId, "--id", "the field holding the point's id"},
    {geodata::PointField::kType, "--type", "the field holding the point type"},
    {geodata::PointField::kSpeed, "--speed", "the field holding the speed"},
    {geodata::PointField::kDirType, "--dir-type",
     "the field holding the direction type (0 all round, 2 both ways)"},
    {geodata::PointField::kDirection, "--direction", "the field holding the heading in degrees"},
};

}  // namespace

// CLI11 keeps references to the members of `options` and fills them when it parses, so `options`
// has to outlive the parsing of `command`.
void AddSourceOptions(CLI::App& command, geodata::ImportOptions& options, bool speedField,
                      bool cameraTypes) {
    command.add_option(kLayerOption, options.layer,
                       "the layer to read (default: every layer with point features)");
    for (const FieldOption& field : kFieldOptions) {
        // CLI11 throws when a command gets two options of one name, so a command with its own
        // --speed must have this row left out. The other rows are registered either way.
        if (speedField || field.role != geodata::PointField::kSpeed) {
            command.add_option(field.name, options.fields[static_cast<std::size_t>(field.role)],
                               field.help);
        }
    }
    command.add_option(kWhereOption, options.where,
                       "an OGR SQL attribute filter: only matching features are read");
    // The default shown in the help is the value `maxMemoryMb` holds at this call, so it has to be
    // set beforehand. The check refuses zero and negative numbers.
    command
        .add_option(kMaxMemoryOption, options.maxMemoryMb,
                    "the memory in MB that reading a GIS file may take; one that would need more "
                    "is refused")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    command.add_flag(kVerticesOption, options.vertices,
                     "every vertex of lines and tracks as a point too (a GPX gives its tracks' "
                     "anyway)");
    command.add_flag(kOsmCamerasOption, options.osmCameras,
                     "read the speed cameras of an OpenStreetMap extract (.osm.pbf .osm .osm.gz "
                     ".osm.bz2)");
    // Only --map-types may follow this return; an option added below it would be lost to commands
    // that pass false.
    if (!cameraTypes) {
        return;
    }
    command
        .add_option(kMapTypesOption, options.mapTypes,
                    "KIND=N,...: the point type of each kind of camera (with --osm-cameras)")
        ->check([](const std::string& changes) {
            // The parsed types serve only to test the text and are dropped; `options.mapTypes`
            // keeps the text itself. CLI11 takes an empty string from a check as acceptance and
            // any other as the error to show.
            const Result<osm::CameraTypes> types = osm::CameraTypes::WithChanges(changes);
            return types ? std::string() : types.Failure().Message();
        });
}

// Each option brings its own leading space, so the result can be appended directly to a command: a
// layer `my roads` with vertices set gives ` --layer 'my roads' --vertices`. With nothing but
// defaults the result is empty.
std::string SourceOptionWords(const geodata::ImportOptions& options) {
    std::string words;
    const auto add = [&words](const char* name, const std::string& value) {
        if (!value.empty()) {
            words += std::string(" ") + name + " " + ShellWord(value);
        }
    };
    add(kLayerOption, options.layer);
    for (const FieldOption& field : kFieldOptions) {
        add(field.name, options.fields[static_cast<std::size_t>(field.role)]);
    }
    add(kWhereOption, options.where);
    // The memory limit is a number and has no empty state, so it is compared with its default; a
    // default typed by hand is left out too, which changes nothing in the repeated reading.
    if (options.maxMemoryMb != geodata::kDefaultMaxMemoryMb) {
        add(kMaxMemoryOption, std::to_string(options.maxMemoryMb));
    }
    if (options.vertices) {
        words += std::string(" ") + kVerticesOption;
    }
    if (options.osmCameras) {
        words += std::string(" ") + kOsmCamerasOption;
    }
    add(kMapTypesOption, options.mapTypes);
    return words;
}

std::string ImportDetailLines(const geodata::ImportReport& report) {
    // An extract's summary replaces the defaults and crs lines altogether.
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
        // The separator goes before every entry but the first: entries `a` and `b` give `defaults:
        // a, b`, and no entries leave `none`.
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
    // A line number of 0 means that no long line was met, and nothing is printed.
    if (const LongLine& line = input.FirstLongLine(); line.number > 0) {
        PrintMessage(
            fmt::format(messages::kLongLine, input.Path().string(), line.number, line.length));
    }
}

}  // namespace tarvelin::cli

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/console_outlets.h"
#include "cli/standard_input_copy.h"
#include "cli/standard_output.h"
#include "core/number_text.h"
#include "geodata/module_loader.h"
#include "io/output_place.h"

namespace tarvelin::cli {

namespace {

struct ImportArguments {
    std::string source;
    std::string points;
    geodata::ImportOptions options;
    bool quiet = false;
};

std::string DefaultsLine(const geodata::ImportReport& report) {
    std::string line = "defaults: ";
    if (report.defaults.empty()) {
        return line + "none\n";
    }
    for (std::size_t i = 0; i < report.defaults.size(); ++i) {
        line += (i == 0 ? "" : ", ") + report.defaults[i];
    }
    return line + "\n";
}

int Import(const ImportArguments& arguments) {
    std::string error;
    const geodata::GeodataModule* geodata = geodata::LoadGeodataModule(error);
    if (geodata == nullptr) {
        return Failed(error);
    }
    StandardInputCopy input;
    std::filesystem::path source = arguments.source;
    if (arguments.source == kStandardStreamName) {
        if (!input.Make(error)) {
            return Failed(error);
        }
        source = input.Path();
    }
    geodata::ImportReport report;
    bool imported = false;
    {
        // The bar, on a terminal only, ends before anything else is printed.
        ConsoleOutlets bar(arguments.quiet);
        geodata::ImportOptions options = arguments.options;
        options.progress = [&bar](int percent) { bar.SetProgress(percent); };
        imported = geodata->importPointList(source, arguments.points, options, report, error);
    }
    if (!imported) {
        return Failed(error);
    }
    for (const std::string& warning : report.warnings) {
        std::fprintf(stderr, "warning: GDAL: %s\n", warning.c_str());
    }
    if (report.skipped.Total() > 0) {
        std::fprintf(stderr, "warning: skipped features that are not points: %s\n",
                     geodata->describeSkipped(report.skipped).c_str());
    }
    if (arguments.quiet) {
        return kExitOk;
    }
    const std::string done = DefaultsLine(report) + "crs: " + report.crs + "\n" +
                             DecimalText(report.points) + " points from layer \"" + report.layer +
                             "\" written to " + arguments.points + "\n";
    if (arguments.points == kStandardStreamName) {
        std::fputs(done.c_str(), stderr);  // standard output carries the point list
        return kExitOk;
    }
    StandardOutput out;
    out.Write(done);
    if (!out.Close(error)) {
        return Failed(error);
    }
    return kExitOk;
}

}  // namespace

void AddImportCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand(
        "import", "Write a point list from the points of any vector file GDAL/OGR reads.");
    DescribeCommand(
        *command,
        "SOURCE is a local file of one of these formats: GPX, KML, KMZ, GeoJSON, GeoJSONSeq,\n"
        "GeoPackage, shapefile, FlatGeobuf, OpenStreetMap, GML, or a CSV with coordinate\n"
        "columns (X/Y, LON/LAT, LONGITUDE/LATITUDE). Anything else is refused: URLs, GDAL's\n"
        "/vsi... paths and driver prefixes (PG:, CSV: ...), and files such as OGR VRT that\n"
        "name other files or servers. Nothing is written beside SOURCE.\n"
        "The default layer is the first one with point features (for GPX the waypoints).\n"
        "Coordinates are turned into WGS 84 longitude and latitude when the layer has another\n"
        "CRS (the report's \"crs:\" line names it; a CSV's LON/LAT columns are WGS 84 whatever\n"
        "a .prj says), and written as the shortest plain decimal that reads back as the same\n"
        "number. A position that is not finite or outside -180..180, -90..90 fails.\n"
        "\n"
        "Fields are found by name, without regard to case; an option names another field:\n"
        "  id         IDX, ID, NAME              default: the feature's number from 1\n"
        "  type       TYPE                       default: 1\n"
        "  speed      SPEED, MAXSPEED            default: 0\n"
        "  dir-type   DIRTYPE, DIR_TYPE          default: 0\n"
        "  direction  DIRECTION, HEADING, ANGLE  default: 0\n"
        "A null or empty value takes the default too. The first line of the report names the\n"
        "defaults used. Each point of a multi-point gives a line; lines, polygons and empty\n"
        "geometries are skipped with a warning that counts them. A value holding a comma or a\n"
        "line break, a missing named field, or a layer without points fails with exit status 1\n"
        "and writes nothing.",
        {"tarvelin-cli import phone.gpx points.txt",
         "tarvelin-cli import cameras.geojson points.txt --speed limit --direction bearing",
         "tarvelin-cli import survey.gpkg points.txt --layer cameras --where \"status = 'live'\""});
    auto arguments = std::make_shared<ImportArguments>();
    auto& fields = arguments->options.fields;
    using geodata::PointField;
    const auto field = [&fields](PointField role) -> std::string& {
        return fields[static_cast<std::size_t>(role)];
    };
    command
        ->add_option("SOURCE", arguments->source, "the vector file to read; - for standard input")
        ->required();
    command
        ->add_option("POINTS", arguments->points, "the point list to write; - for standard output")
        ->required();
    command->add_option("--layer", arguments->options.layer,
                        "the layer to read (default: the first with point features)");
    command->add_option("--id", field(PointField::kId), "the field holding the point's id");
    command->add_option("--type", field(PointField::kType), "the field holding the point type");
    command->add_option("--speed", field(PointField::kSpeed), "the field holding the speed");
    command->add_option("--dir-type", field(PointField::kDirType),
                        "the field holding the direction type (0 all round, 2 both ways)");
    command->add_option("--direction", field(PointField::kDirection),
                        "the field holding the heading in degrees");
    command->add_option("--where", arguments->options.where,
                        "an OGR SQL attribute filter: only matching features are read");
    AddQuietFlag(*command, arguments->quiet);
    command->callback([arguments, &exitCode] { exitCode = Import(*arguments); });
}

}  // namespace tarvelin::cli

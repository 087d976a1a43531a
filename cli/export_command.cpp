#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/console_outlets.h"
#include "cli/standard_output.h"
#include "core/number_text.h"
#include "geodata/module_loader.h"
#include "io/output_place.h"

namespace tarvelin::cli {

namespace {

struct ExportArguments {
    std::string source;
    std::string out;
    std::string format;
    bool quiet = false;
};

int Export(const ExportArguments& arguments) {
    std::string error;
    const geodata::GeodataModule* geodata = geodata::LoadGeodataModule(error);
    if (geodata == nullptr) {
        return Failed(error);
    }
    geodata::ExportReport report;
    geodata::ExportOutcome outcome;
    {
        // The bar, on a terminal only, ends before anything else is printed.
        ConsoleOutlets bar(arguments.quiet);
        outcome = geodata->exportFeatures(
            arguments.source, arguments.out, arguments.format,
            [&bar](int percent) { bar.SetProgress(percent); }, report, error);
    }
    if (outcome != geodata::ExportOutcome::kWritten) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return outcome == geodata::ExportOutcome::kNoFormat ? kExitUsage : kExitFailed;
    }
    for (const std::string& warning : report.warnings) {
        std::fprintf(stderr, "warning: GDAL: %s\n", warning.c_str());
    }
    if (arguments.quiet) {
        return kExitOk;
    }
    const std::string done = DecimalText(report.features) +
                             (report.package ? " records" : " points") + " written to " +
                             arguments.out + " (" + report.driver + ")\n";
    if (arguments.out == kStandardStreamName) {
        std::fputs(done.c_str(), stderr);  // standard output carries the data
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

void AddExportCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand(
        "export", "Write a point list or a data package as a vector file for GIS tools.");
    DescribeCommand(
        *command,
        "SOURCE is a point list, read as the jobs read it, or a data package, recognised by its\n"
        "dated header and read with its companion GpsData16Bit.bin as dump reads it. OUT gets\n"
        "one point feature in WGS 84 per point or per record. The format comes from OUT's\n"
        "extension (.geojson or .json, .kml, .gpx, .gpkg, .csv, .shp) unless --format names a\n"
        "GDAL driver (see ogrinfo --formats).\n"
        "\n"
        "Attributes of a point list's features: idx, type, speed, dirtype, direction (idx and\n"
        "type as the whole numbers the package takes from them). A package's: index, latitude,\n"
        "longitude, heading, speed, type, id from the record, and dirtype 1, so that an import\n"
        "of the file packages the same records again. KML and GPX features also get a name\n"
        "(the id) and a description (type, speed, direction). OUT is replaced only when GDAL\n"
        "wrote it without error; a failure leaves nothing behind. A shapefile's files are\n"
        "replaced together, and old ones the new set lacks (.qix, .sbn ...) removed.\n"
        "\n"
        "SOURCE - reads a point list from standard input. OUT - (or a FIFO or a device) gets\n"
        "the data as a stream, for GeoJSON, GeoJSONSeq, CSV, KML and GPX (name it with --format).",
        {"tarvelin-cli export points.txt points.geojson", "tarvelin-cli export dog.bin dog.kml",
         "tarvelin-cli export points.txt points.sqlite --format SQLite",
         "tarvelin-cli export points.txt - --format GeoJSON | jq ."});
    auto arguments = std::make_shared<ExportArguments>();
    command->add_option("SOURCE", arguments->source, "the point list or data package to read")
        ->required();
    command->add_option("OUT", arguments->out, "the vector file to write")->required();
    command->add_option("--format", arguments->format,
                        "the GDAL driver to write with, such as GeoJSON, KML, GPX, GPKG, CSV, "
                        "\"ESRI Shapefile\" (default: from OUT's extension)");
    AddQuietFlag(*command, arguments->quiet);
    command->callback([arguments, &exitCode] { exitCode = Export(*arguments); });
}

}  // namespace tarvelin::cli

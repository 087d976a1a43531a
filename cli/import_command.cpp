#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/console_outlets.h"
#include "cli/messages.h"
#include "cli/output_kinds.h"
#include "cli/point_source_options.h"
#include "cli/standard_input_copy.h"
#include "cli/standard_output.h"
#include "geodata/file_formats.h"
#include "geodata/point_input.h"
#include "io/output_file.h"
#include "io/output_place.h"

namespace tarvelin::cli {

namespace {

struct ImportArguments {
    std::string source;
    std::string points;
    std::string report;  // --report: the CSV of what an extract's cameras' tags gave
    geodata::ImportOptions options;
    bool quiet = false;
    bool force = false;
};

// The formats GDAL reads, for the help: those read whatever they hold, then the others with
// what they must hold ("or a CSV with coordinate columns ...").
std::string SourceFormats() {
    std::string plain;
    std::string conditional;
    for (const geodata::FileFormat& format : geodata::FileFormats()) {
        if (format.reader != geodata::FormatReader::kGdal) {
            continue;
        }
        if (format.readCondition.empty()) {
            plain += (plain.empty() ? "" : ", ") + std::string(format.name);
        } else {
            conditional +=
                ", or a " + std::string(format.name) + " " + std::string(format.readCondition);
        }
    }
    return plain + conditional;
}

// The CSV rows of an extract's cameras to `path`.
Status WriteCameraReport(const std::string& path, const geodata::ImportReport& report) {
    OutputFile out;
    if (Status opened = out.Open(path); !opened) {
        return opened;
    }
    out.Write(report.extractRows);
    return out.Commit();
}

int Import(const ImportArguments& arguments) {
    if (Status replacing = CheckReplacing({{arguments.points, FileKind::kPointList}},
                                          {arguments.source}, arguments.force);
        !replacing) {
        return Failed(replacing);
    }
    if (!arguments.report.empty()) {
        if (!arguments.options.osmCameras) {
            return Failed(Status::Usage("--report is for --osm-cameras"));
        }
        if (Status free = CheckOutputs({arguments.report}, {arguments.source, arguments.points});
            !free) {
            return Failed(free);
        }
    }
    StandardInputCopy input;
    std::filesystem::path source = arguments.source;
    if (arguments.source == kStandardStreamName) {
        if (Status made = input.Make(); !made) {
            return Failed(made);
        }
        source = input.Path();
    }
    geodata::ImportReport report;
    Status imported;
    {
        // The bar, on a terminal only, ends before anything else is printed.
        ConsoleOutlets bar(arguments.quiet);
        geodata::ImportOptions options = arguments.options;
        options.progress = [&bar](int percent) { bar.SetProgress(percent); };
        imported = geodata::ImportThroughReader(source, arguments.points, options, report);
    }
    if (!imported && !imported.WasStopped() && arguments.source == kStandardStreamName) {
        // The copy is the program's own file: the message names what the user gave.
        std::string message = imported.Message();
        const std::string copy = input.Path().string();
        for (std::size_t at = message.find(copy); at != std::string::npos;
             at = message.find(copy, at + 1)) {
            message.replace(at, copy.size(), kStandardStreamName);
        }
        imported = Status::Error(message);
    }
    if (!imported) {
        return Failed(imported);
    }
    if (!arguments.report.empty()) {
        if (Status written = WriteCameraReport(arguments.report, report); !written) {
            return Failed(written);
        }
    }
    PrintImportWarnings(report);
    if (arguments.quiet) {
        return kExitOk;
    }
    // An extract's report goes where the jobs print it; a GIS file's goes with the count.
    const bool extract = !report.extractSummary.empty();
    if (extract) {
        std::fputs(ImportDetailLines(report).c_str(), stderr);
    }
    const std::string done = (extract ? std::string() : ImportDetailLines(report)) +
                             geodata::PointsReadFrom(report, arguments.source) + " written to " +
                             arguments.points + "\n";
    return PrintCompletion(done, arguments.points);
}

}  // namespace

void AddImportCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand(
        "import", "Write a point list from the points of any vector file GDAL/OGR reads.");
    DescribeCommand(
        *command,
        FilledText("SOURCE is a local file of one of these formats: " + SourceFormats() +
                   ". Anything else is refused: URLs, GDAL's /vsi... paths and driver prefixes "
                   "(PG:, CSV: ...), and files such as OGR VRT that name other files or servers. "
                   "Nothing is written beside SOURCE.") +
            "\nEvery layer with point features is read, in order (KML folders; a GPX's waypoints,\n"
            "route points and track points), unless --layer names one; the report names each "
            "layer\n"
            "and its count. A point list (its first field IDX, or a .txt of comma-separated lines "
            "that "
            "is\n"
            "no GIS file) is written as the jobs read it.\n"
            "Coordinates are turned into WGS 84 longitude and latitude when the layer has another\n"
            "CRS (the report's \"crs:\" line names it; a CSV's LON/LAT columns are WGS 84 "
            "whatever\n"
            "a .prj says), and written as the shortest plain decimal that reads back as the same\n"
            "number. A position that is not finite, or outside -180..180, -90..90 where no stored\n"
            "text of an export says so, fails.\n"
            "\n"
            "Fields are found by name in every spelling (any case, and GPX's ogr_ prefix); per\n"
            "feature the first non-empty spelling counts, and two that differ are an error. An\n"
            "option names another field:\n"
            "  id         IDX, ID, NAME              default: the feature's number from 1\n"
            "  type       TYPE                       default: 1\n"
            "  speed      SPEED, MAXSPEED            default: 0\n"
            "  dir-type   DIRTYPE, DIR_TYPE          default: 0\n"
            "  direction  DIRECTION, HEADING, ANGLE  default: 0\n"
            "A null or empty value takes the default too, and an id of these fields that holds a\n"
            "comma or a line break takes the feature's number, with one warning. The first line "
            "of\n"
            "the report names the defaults used.\n"
            "A file that export wrote gives its point list back exactly, in every format: each\n"
            "value's text as the list held it, and the coordinates' texts (lon_text, lat_text)\n"
            "wherever they are numbers and the point still lies where they say; a point moved in "
            "a\n"
            "GIS tool takes its new position, an edited value its new text. A value between "
            "double\n"
            "quotes is taken without them.\n"
            "Each point of a multi-point gives a line; lines, polygons and empty geometries are\n"
            "skipped with a warning that counts them. --vertices takes every vertex of a line or "
            "a\n"
            "track as a point too (a GPX gives its tracks' vertices as track points anyway). A\n"
            "value holding a comma or a line break, a missing named field, a GPX position that is\n"
            "not a number, or a layer without points fails with exit status 1 and writes nothing;\n"
            "the message says what the layers hold instead (lines or tracks; a CSV's coordinates\n"
            "in degrees and minutes, with hemisphere letters or as grid eastings and northings). "
            "A\n"
            "file without any feature (an export of no points) gives a list of none. Features are\n"
            "numbered from 1 in their layer.\n"
            "\n"
            "With --osm-cameras SOURCE is an OpenStreetMap extract (.osm.pbf .osm .osm.gz "
            ".osm.bz2),\n"
            "read with libosmium for its speed cameras: every node tagged highway=speed_camera "
            "and\n"
            "every device of a type=enforcement relation, in OSM id order, ids from 1. The type\n"
            "is by kind, the relation's enforcement (maxspeed without one): maxspeed 1,\n"
            "traffic_signals 2, average_speed 3, mindistance 4, check 5, others 6 (--map-types\n"
            "KIND=N,... changes it). The speed is the maxspeed of the node, else the relation, "
            "else\n"
            "its road, in km/h (30 mph is 48; none, signals, walk and zones give 0). The "
            "direction,\n"
            "direction or camera:direction of the node, else the relation: degrees, compass "
            "points\n"
            "and ranges give a heading, forward/backward the road's bearing there, both direction\n"
            "type 2, none (or forward on no road or several) 0. The report goes to standard "
            "error;\n"
            "--report writes a CSV of what each camera's tags gave.",
        {"tarvelin-cli import phone.gpx points.txt",
         "tarvelin-cli import cameras.geojson points.txt --speed limit --direction bearing",
         "tarvelin-cli import survey.gpkg points.txt --layer cameras --where \"status = 'live'\"",
         "tarvelin-cli import germany.osm.pbf cameras.txt --osm-cameras --report cameras.csv"});
    auto arguments = std::make_shared<ImportArguments>();
    command
        ->add_option("SOURCE", arguments->source, "the vector file to read; - for standard input")
        ->required();
    command
        ->add_option("POINTS", arguments->points, "the point list to write; - for standard output")
        ->required();
    AddSourceOptions(*command, arguments->options);
    AddForceFlag(*command, arguments->force);
    command->add_option("--report", arguments->report,
                        "with --osm-cameras: a CSV file of one row per point, what its tags gave");
    AddQuietFlag(*command, arguments->quiet);
    command->callback([arguments, &exitCode] { exitCode = Import(*arguments); });
}

}  // namespace tarvelin::cli

/*
 * Turns a vector file, or the speed cameras of an OpenStreetMap extract, into a point list. Run
 * checks the outputs and the options that belong together, puts standard input into a file when
 * the source is a stream, and lets the geodata reader write the list under a progress bar. That
 * reader also fills a report, from which the optional camera CSV, the warnings and the closing
 * text are made. Standard input's copy has to live until the import and its error message are done
 * with.
 */
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/command.h"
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

// The formats GDAL reads, for the help: those read whatever they hold, then the others with
// what they must hold ("or a CSV with coordinate columns ...").
std::string SourceFormats() {
    // Collected apart so that the formats with a condition come last, whatever their order in the
    // table.
    std::string plain;
    std::string conditional;
    for (const geodata::FileFormat& format : geodata::FileFormats()) {
        // Formats with another reader are left out, as the help sentence built from this speaks of
        // vector files in general and describes the others separately.
        if (format.reader != geodata::FormatReader::kGdal) {
            continue;
        }
        if (format.readCondition.empty()) {
            // Only the first name goes without a comma, while each conditional entry brings its
            // own ", or a ". With GPX and KML plain and CSV conditional, the result reads "GPX,
            // KML, or a CSV" followed by the condition.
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
    // The rows were formatted by the import and are written unchanged. Success is judged by Commit
    // alone, so it must stay the last step and its status must be returned.
    out.Write(report.extractRows);
    return out.Commit();
}

class ImportCommand : public Command {
  public:
    explicit ImportCommand(CLI::App& app);

  private:
    Status Run() override;

    std::string sourceName_;
    std::string points_;
    std::string report_;  // --report: the CSV of what an extract's cameras' tags gave
};

Status ImportCommand::Run() {
    // Done before standard input is copied or the source opened, so a refused POINTS consumes no
    // input.
    if (Status replacing = CheckReplacing({{points_, FileKind::kPointList}}, {sourceName_}, force_);
        !replacing) {
        return replacing;
    }
    if (!report_.empty()) {
        // The rows of the report come from an extract's tags, so without --osm-cameras the option
        // is a usage error and not silently ignored.
        if (!source_.osmCameras) {
            return Status::Usage("--report is for --osm-cameras");
        }
        // points_ is an output, yet it stands here among the files to keep apart from, so the
        // report is checked against the new list as well as the source. force_ is not passed, so
        // --force has no effect on this check.
        if (Status free = CheckOutputs({report_}, {sourceName_, points_}); !free) {
            return free;
        }
    }
    // Kept at this level and not inside the if: source refers to its file during the import, and
    // the error text is searched for its path afterwards.
    StandardInputCopy input;
    std::filesystem::path source = sourceName_;
    if (sourceName_ == kStandardStreamName) {
        if (Status made = input.Make(); !made) {
            return made;
        }
        source = input.Path();
    }
    geodata::ImportReport report;
    Status imported = WithProgressBar([&](auto progress) {
        // A copy takes the progress callback, so source_ stays as the command line set it.
        geodata::ImportOptions options = source_;
        options.progress = progress;
        return geodata::ImportThroughReader(source, points_, options, report);
    });
    // A stopped import is left as it is, because the new Status made below would no longer tell
    // WasStopped. Failures of a named file need no change either, as they already name what the
    // user gave.
    if (!imported && !imported.WasStopped() && sourceName_ == kStandardStreamName) {
        // The copy is the program's own file: the message names what the user gave.
        std::string message = imported.Message();
        const std::string copy = input.Path().string();
        // Replaces each place where the path occurs. If the path stands twice, as in "PATH: cannot
        // read PATH", the text becomes "-: cannot read -". The search goes on one character after
        // the last replacement, so it moves forward each time.
        for (std::size_t at = message.find(copy); at != std::string::npos;
             at = message.find(copy, at + 1)) {
            message.replace(at, copy.size(), kStandardStreamName);
        }
        imported = Status::Error(message);
    }
    if (!imported) {
        return imported;
    }
    // Has to follow the import, which fills extractRows. If the report cannot be written the
    // command fails, although the import itself succeeded.
    if (!report_.empty()) {
        if (Status written = WriteCameraReport(report_, report); !written) {
            return written;
        }
    }
    // Called before the test of quiet_, so the warnings do not depend on that test; only the
    // details and the completion text below do.
    PrintImportWarnings(report);
    if (quiet_) {
        return {};
    }
    // An extract's report goes where the jobs print it; a GIS file's goes with the count.
    const bool extract = !report.extractSummary.empty();
    if (extract) {
        std::fputs(ImportDetailLines(report).c_str(), stderr);
    }
    // The detail lines are used once: an extract's have just gone to standard error, so an empty
    // text takes their place here, while for a GIS file they stand before the count and go
    // wherever PrintCompletion sends it.
    const std::string done = (extract ? std::string() : ImportDetailLines(report)) +
                             geodata::PointsReadFrom(report, sourceName_) + " written to " +
                             points_ + "\n";
    return PrintCompletion(done, points_);
}

ImportCommand::ImportCommand(CLI::App& app)
    : Command(app, "import",
              "Write a point list from the points of any vector file GDAL/OGR reads.") {
    // The first paragraph carries no line breaks of its own because its length depends on the
    // format table, and so it goes through FilledText. The rest has its breaks set by hand and is
    // added after that call, which keeps the table of fields in its columns.
    Describe(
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
    // SOURCE must be added before POINTS, since positional arguments are matched in that order;
    // swapped, the command would take the source's name for its output.
    Options()
        .add_option("SOURCE", sourceName_, "the vector file to read; - for standard input")
        ->required();
    Options()
        .add_option("POINTS", points_, "the point list to write; - for standard output")
        ->required();
    AddSourceOptions(Options(), source_);
    AddForceFlag(Options(), force_);
    // The parser accepts --report by itself; that it needs --osm-cameras is enforced in Run.
    Options().add_option("--report", report_,
                         "with --osm-cameras: a CSV file of one row per point, what its tags gave");
}

}  // namespace

std::unique_ptr<Command> MakeImportCommand(CLI::App& app) {
    return std::make_unique<ImportCommand>(app);
}

}  // namespace tarvelin::cli

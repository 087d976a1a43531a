/*
 * Writes points or package records as a vector file through the geodata module, which is loaded
 * when the command runs. Run goes from the cheap checks to the costly work: load the module,
 * settle the target and whether it may be replaced, read the source, export, then report. The
 * target that the check yields is the one the export writes to. Each step returns its failure at
 * once, so nothing later runs on a half-checked state.
 */
#include <memory>
#include <optional>
#include <string>

#include "cli/command.h"
#include "cli/commands.h"
#include "cli/console_outlets.h"
#include "cli/messages.h"
#include "cli/output_kinds.h"
#include "cli/point_source_options.h"
#include "cli/standard_output.h"
#include "core/number_text.h"
#include "device/companion.h"
#include "geodata/file_formats.h"
#include "geodata/module_loader.h"
#include "geodata/point_input.h"
#include "io/output_place.h"

namespace tarvelin::cli {

namespace {

class ExportCommand : public Command {
  public:
    explicit ExportCommand(CLI::App& app);

  private:
    Status Run() override;
    // Where the export goes, once the export could go ahead there (see CheckExport). An
    // existing OUT is replaced only by a file of its own format, as CheckReplacing has it for
    // the other outputs: the driver that would write OUT must know the file for its own.
    Result<geodata::ExportTarget> CheckReplacingGisFile(
        const geodata::GeodataModule& geodata) const;

    std::string sourceName_;
    std::string out_;
    std::string format_;
};

Result<geodata::ExportTarget> ExportCommand::CheckReplacingGisFile(
    const geodata::GeodataModule& geodata) const {
    // Asked even with force_, since the target it returns is needed for the export. --force
    // therefore lifts only the replacement rules below, not the check of the format or of the
    // place.
    Result<geodata::ExportTarget> target =
        geodata.checkExport(sourceName_, geodata::IsGisFileName(sourceName_), out_, format_);
    if (!target) {
        return target;
    }
    // With force_ the file is not looked at and counts as absent, so a forced export and one to a
    // new OUT leave by the same return.
    const FileKind found = force_ ? FileKind::kNothing : KindOfFile(out_);
    if (found == FileKind::kNothing) {
        return target;
    }
    // An existing file that cannot be inspected fails the export here, before the question of its
    // format arises.
    const Result<geodata::ExistingOutput> existing = geodata.inspectExistingOutput(out_, format_);
    if (!existing) {
        return existing.Failure();
    }
    // A GIS file may be classed as a point list or as no known kind, so these two go on to the
    // format test. The kind is checked as well as the format: a file of kind kEarthFile, for
    // example, is refused even when sameFormat is true.
    const bool gisFile = found == FileKind::kPointList || found == FileKind::kOther;
    if (gisFile && existing->sameFormat) {
        return target;
    }
    // The refusal names the driver found by the inspection, so the user learns which format an
    // existing OUT would have to be in.
    return RefuseReplacing(out_, found, "a file in the format " + existing->driver);
}

Status ExportCommand::Run() {
    // The result holds a pointer to the module, hence the double dereference below: the first
    // opens the result, the second follows the pointer.
    const Result<const geodata::GeodataModule*> geodata = geodata::LoadGeodataModule();
    if (!geodata) {
        return geodata.Failure();
    }
    // A GIS file is imported only once its export could go ahead, so a wrong format or a
    // refused OUT costs no import.
    const Result<geodata::ExportTarget> target = CheckReplacingGisFile(**geodata);
    if (!target) {
        return target.Failure();
    }
    const Result<PointInput> points = ReadPoints(sourceName_);
    if (!points) {
        return points.Failure();
    }
    // Declared outside the callback, which fills it by reference, because the warnings, the
    // changes and the completion text are all taken from it after the progress bar is done.
    geodata::ExportReport report;
    // WithProgressBar supplies the progress argument and passes back the export's status. Both
    // results are dereferenced inside, which is allowed only because their failures have already
    // returned.
    if (Status exported = WithProgressBar([&](auto progress) {
            return (*geodata)->exportFeatures(*points, *target, progress, {}, report);
        });
        !exported) {
        return exported;
    }
    // Warnings and changes are handed on before quiet_ is looked at, so --quiet does not suppress
    // them here. A failed export has returned by now and prints neither.
    for (const std::string& warning : report.warnings) {
        PrintMessage(messages::kGdalWarning + warning);
    }
    for (const std::string& change : report.changes) {
        PrintMessage(messages::kWarning + change);
    }
    if (quiet_) {
        return {};
    }
    // The unit follows what was read: a package is counted in records, everything else in points.
    // The driver is named because it may have been chosen from OUT's extension and not by the
    // user.
    const std::string done = CountText(report.features, report.package ? "record" : "point") +
                             " written to " + out_ + " (" + report.driver + ")\n";
    return PrintCompletion(done, out_);
}

ExportCommand::ExportCommand(CLI::App& app)
    : Command(app, "export",
              "Write a point list, a data package or a GIS file's points as a vector file for GIS "
              "tools.") {
    // The lists of extensions and streaming drivers are asked of the geodata code while the help
    // is built, so they follow its format table. The other format rules are plain text and must be
    // changed by hand when the export's behaviour changes.
    Describe(
        "SOURCE is a point list, read as the jobs read it, a data package, recognised by its\n"
        "dated header and read with its companion GpsData16Bit.bin as dump reads it, or a GIS\n"
        "file (see the end), which gives exactly what an export of its import gives. OUT gets\n"
        "one point feature in WGS 84 per point or per record. The format comes from OUT's\n"
        "extension (" +
            geodata::WrittenExtensions() +
            ") unless --format\n"
            "names a GDAL driver (see ogrinfo --formats).\n"
            "\n"
            "A point list's features carry text fields idx, type, speed, dirtype and direction: "
            "each\n"
            "value exactly as the list holds it, between double quotes when it is empty, begins "
            "or\n"
            "ends with a space or a tab, or begins with a double quote (readers trim such texts; "
            "in\n"
            "GPX also every text but a number in its shortest form, as GDAL's reader guesses the\n"
            "types of extensions). lon_text and lat_text hold a coordinate's text where the "
            "geometry\n"
            "would not give it back: anything but the shortest text of a number in plain decimals\n"
            "with at most 15 significant digits and 15 decimals. An import of the file, in any of\n"
            "the formats above, writes the same list again and so packages the same bytes. A\n"
            "package's features carry index, latitude, longitude, heading, speed, type, id from "
            "the\n"
            "record, dirtype 1 and the coordinates' texts, so that an import of the file packages\n"
            "the same records again. KML and GPX features also get a name (the id) and a\n"
            "description (type, speed, direction).\n"
            "\n"
            "What a format cannot hold fails with exit status 1, naming the point: a coordinate\n"
            "beyond any number (1e400), a text that is not UTF-8 or holds a NUL byte, in CSV a\n"
            "carriage return (its reader takes it for a line break), and in KML and GPX a "
            "latitude\n"
            "beyond 90 degrees or a control character. KML and GPX hold a longitude outside\n"
            "-180..180 wrapped into it, with a warning; lon_text keeps the value for the import.\n"
            "Shapefile texts are UTF-8, each field as wide as its longest text (at most 254 "
            "bytes);\n"
            "FlatGeobuf is written without the spatial index, which would reorder the features;\n"
            "without points it fails, as GDAL would write an empty file that nothing opens. In\n"
            "every other format no points give a file whose import is a list of none.\n"
            "OUT is replaced only when GDAL wrote it without error; a failure leaves nothing "
            "behind.\n"
            "A shapefile's files are replaced together, and old ones the new set lacks (.qix, "
            ".sbn\n"
            "...) removed.\n"
            "\n"
            "SOURCE - reads a point list from standard input. OUT - (or a FIFO or a device) gets\n"
            "the data as a stream, for " +
            geodata::StreamingDrivers() +
            " (name it with --format).\n"
            "\n" +
            JobPointsHelp() +
            "\nOUT may not be SOURCE or a file read with it (a shapefile's .dbf); for a GIS file "
            "that\n"
            "is refused before it is read.",
        {"tarvelin-cli export points.txt points.geojson", "tarvelin-cli export dog.bin dog.kml",
         "tarvelin-cli export points.txt points.sqlite --format SQLite",
         "tarvelin-cli export cameras.gpx cameras.kml --layer waypoints",
         "tarvelin-cli export points.txt - --format GeoJSON | jq ."});
    // CLI11 fills positional arguments in the order they are added, so SOURCE must stay before
    // OUT.
    Options()
        .add_option("SOURCE", sourceName_, "the point list, data package or GIS file to read")
        ->required();
    Options().add_option("OUT", out_, "the vector file to write")->required();
    Options().add_option("--format", format_,
                         "the GDAL driver to write with, such as GeoJSON, KML, GPX, GPKG, CSV, "
                         "\"ESRI Shapefile\" (default: from OUT's extension)");
    AddSourceOptions(Options(), source_);
    AddForceFlag(Options(), force_);
}

}  // namespace

// ExportCommand has internal linkage, so other source files can create the command only through
// this function.
std::unique_ptr<Command> MakeExportCommand(CLI::App& app) {
    return std::make_unique<ExportCommand>(app);
}

}  // namespace tarvelin::cli

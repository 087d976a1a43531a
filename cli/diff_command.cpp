#include <cstdio>
#include <memory>
#include <string>

#include "cli/camera_list_options.h"
#include "cli/commands.h"
#include "cli/console_outlets.h"
#include "cli/point_source_options.h"
#include "cli/standard_output.h"
#include "curation/diff_output.h"
#include "geodata/file_formats.h"
#include "io/output_place.h"

namespace tarvelin::cli {

namespace {

struct DiffArguments {
    std::string oldList;
    std::string newList;
    std::string out;
    std::string format;
    std::string types;
    curation::DiffOptions options;
    geodata::ImportOptions source;
    bool quiet = false;
};

int Diff(DiffArguments& arguments) {
    Result<curation::TypeMap> types = TypeMapOf(arguments.types);
    if (!types) {
        return Failed(types.Failure());
    }
    arguments.options.types = *types;
    const auto sources =
        ReadSources({arguments.oldList, arguments.newList}, arguments.source, arguments.quiet);
    if (!sources) {
        return kExitUnreadable;
    }
    curation::DiffResult result;
    Status compared;
    {
        // The bar, on a terminal only, ends before anything else is printed.
        ConsoleOutlets bar(arguments.quiet);
        compared = curation::DiffToOutput(
            (*sources)[0], (*sources)[1], arguments.options, arguments.out, arguments.format,
            [&bar](int percent) { bar.SetProgress(percent); }, result);
    }
    if (!compared) {
        PrintMessage(compared.Message());
        return compared.Kind() == MessageKind::kUsage ? kExitUsage : kExitUnreadable;
    }
    // The summary is the command's answer: on standard output, as diff's, unless the rows
    // went there.
    const std::string summary = curation::SummaryText(result.summary) + "\n";
    if (arguments.out == kStandardStreamName) {
        if (!arguments.quiet) {
            std::fputs(summary.c_str(), stderr);
        }
        return result.summary.Differs() ? kExitFailed : kExitOk;
    }
    StandardOutput out;
    if (!arguments.quiet) {
        out.Write(summary);
    }
    if (Status written = out.Close(); !written) {
        PrintMessage(written.Message());
        return kExitUnreadable;
    }
    return result.summary.Differs() ? kExitFailed : kExitOk;
}

}  // namespace

void AddDiffCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand("diff",
                                       "Compare two releases of a camera list: what was added, "
                                       "removed, moved or changed.");
    DescribeCommand(
        *command,
        std::string(
            "Old and new points that are the same camera are paired, closest pairs first (of\n"
            "equally close ones by the old point's line, then the new one's), each point in at\n"
            "most one pair. An old point left alone is removed, a new one added; a pair is\n"
            "modified when its points are 1 m or more apart (moved) or the speed, the kind of\n"
            "direction type (all round, both ways, one way) or the heading differs (the heading\n"
            "is not compared where the new point is all round), unchanged otherwise.\n\n") +
            kCameraRuleHelp + "\n\n" +
            FilledText(
                "Standard output gets a summary: \"12 added, 3 removed, 5 modified (2 moved), "
                "980 unchanged\". --output FILE.csv writes a header row and one row per added, "
                "removed or modified point: change,old_line,new_line,moved_m,changed followed by "
                "the point's seven fields idx,lon,lat,type,speed,dirtype,direction (the new "
                "point's, the old one's for a removed point), the added and modified points in "
                "the new list's order, then the removed ones in the old list's. Lines are "
                "numbered as check numbers them; changed lists speed, direction type and "
                "heading, separated by \";\". Any other name export writes (" +
                geodata::WrittenExtensions("CSV") +
                ") gets the same rows as point features, or --format names a GDAL driver as for "
                "export. --output - writes the CSV rows on standard output, and the summary goes "
                "to standard error.") +
            "\n\n"
            "Exit status: 0 no differences, 1 differences, 2 wrong usage, 3 a list could not be\n"
            "read (or the output not written).\n\n" +
            JobPointsHelp(),
        {"tarvelin-cli diff cameras-2023.txt cameras-2024.txt",
         "tarvelin-cli diff old.txt new.txt --output changes.csv",
         "tarvelin-cli diff old.txt new.gpx --output changes.geojson --distance 50"});
    auto arguments = std::make_shared<DiffArguments>();
    command->add_option("OLD", arguments->oldList, "the earlier point list or GIS file")
        ->required();
    command->add_option("NEW", arguments->newList, "the later point list or GIS file")->required();
    command->add_option("--output", arguments->out,
                        "a CSV file or a GIS file to get one row per difference");
    command->add_option("--format", arguments->format,
                        "the GDAL driver to write --output with (default: from its extension)");
    AddDistanceOption(*command, arguments->options.metres);
    AddTypeMapOption(*command, arguments->types);
    AddSourceOptions(*command, arguments->source, true, false);
    AddQuietFlag(*command, arguments->quiet);
    command->callback([arguments, &exitCode] { exitCode = Diff(*arguments); });
}

}  // namespace tarvelin::cli

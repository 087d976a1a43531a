#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/camera_list_options.h"
#include "cli/commands.h"
#include "cli/point_source_options.h"
#include "curation/merge.h"

namespace tarvelin::cli {

namespace {

struct MergeArguments {
    std::vector<std::string> lists;
    std::string out;
    std::string report;
    std::string types;
    curation::MergeOptions options;
    geodata::ImportOptions source;
    bool quiet = false;
};

int Merge(MergeArguments& arguments) {
    Result<curation::TypeMap> types = TypeMapOf(arguments.types);
    if (!types) {
        return Failed(types.Failure());
    }
    arguments.options.types = *types;
    const auto sources = ReadSources(arguments.lists, arguments.source, arguments.quiet);
    if (!sources) {
        return kExitFailed;
    }
    curation::MergeReport report;
    if (Status merged =
            curation::Merge(*sources, arguments.out, arguments.report, arguments.options, report);
        !merged) {
        return Failed(merged);
    }
    if (arguments.quiet) {
        return kExitOk;
    }
    std::string text;
    std::uint64_t written = 0;
    for (std::size_t source = 0; source < sources->size(); ++source) {
        const auto& counts = report.sources[source];
        fmt::format_to(std::back_inserter(text), "{}: {} read, {} kept\n", arguments.lists[source],
                       counts.read, counts.kept);
        written += counts.kept;
    }
    fmt::format_to(std::back_inserter(text), "{} dropped as duplicates, {} written to {}\n",
                   report.dropped.size(), written, arguments.out);
    std::fputs(text.c_str(), stderr);
    return kExitOk;
}

}  // namespace

void AddMergeCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand(
        "merge", "Merge camera lists into one, dropping the points that are the same camera.");
    DescribeCommand(
        *command,
        std::string("The lists are read in the order given, lines in file order; a point is\n"
                    "kept unless a point already kept is the same camera. So the first list is\n"
                    "the most trusted. One list given cleans it of its duplicates.\n\n") +
            kCameraRuleHelp +
            "\n\nThe kept points are written as the jobs read them (all seven fields, so an\n"
            "unchanged point packages to the same bytes), after the header of the first list if\n"
            "it has one. Standard error gets how many points came from each list and how many\n"
            "were dropped; --report writes one CSV row per dropped point: source,line,\n"
            "kept_source,kept_line,distance_m (the closest kept point; of equally close ones the\n"
            "one kept first). Nothing is written when a list cannot be read.\n\n" +
            JobPointsHelp(),
        {"tarvelin-cli merge personal.txt country.txt community.gpx -o cameras.txt",
         "tarvelin-cli merge cameras.txt -o clean.txt --report dropped.csv",
         "tarvelin-cli merge a.txt b.txt -o ab.txt --distance 50 --renumber --map-types 2=6"});
    auto arguments = std::make_shared<MergeArguments>();
    command
        ->add_option("LIST", arguments->lists, "the point lists or GIS files, most trusted first")
        ->required();
    command->add_option("-o,--output", arguments->out, "the point list to write")->required();
    AddDistanceOption(*command, arguments->options.metres);
    command->add_option("--report", arguments->report,
                        "a CSV file to get one row per dropped point");
    command->add_flag("--renumber", arguments->options.renumber,
                      "write ids 1..n instead of the ids as read");
    AddTypeMapOption(*command, arguments->types);
    AddSourceOptions(*command, arguments->source, true, false);
    AddQuietFlag(*command, arguments->quiet);
    command->callback([arguments, &exitCode] { exitCode = Merge(*arguments); });
}

}  // namespace tarvelin::cli

/*
 * Merges several camera lists into one, where an earlier list wins over a later one. Run checks
 * the output, parses the type map and reads the lists, and only then lets curation::Merge write,
 * so a failure in those steps leaves the output alone. The counts that Merge puts in its report
 * become the summary on standard error.
 */
#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/camera_list_options.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/output_kinds.h"
#include "cli/point_source_options.h"
#include "curation/merge.h"

namespace tarvelin::cli {

namespace {

class MergeCommand : public Command {
  public:
    explicit MergeCommand(CLI::App& app);

  private:
    Status Run() override;

    // In the order given, which is the order of trust. The summary also uses a list's position
    // here to find its counts in the report.
    std::vector<std::string> lists_;
    std::string out_;
    std::string report_;
    // The text as typed; Run turns it into options_.types, so a bad map is reported there and not
    // by the parser.
    std::string types_;
    // Filled in two steps: the distance and renumber while parsing, the types at the start of Run.
    curation::MergeOptions options_;
};

Status MergeCommand::Run() {
    // Each list counts as an input, so naming one of them as the output is refused even with
    // --force.
    if (Status replacing =
            CheckReplacing({{out_, FileKind::kPointList}}, {lists_.begin(), lists_.end()}, force_);
        !replacing) {
        return replacing;
    }
    Result<curation::TypeMap> types = TypeMapOf(types_);
    if (!types) {
        return types.Failure();
    }
    options_.types = *types;
    const Result<std::vector<PointInput>> sources = ReadLists(lists_);
    if (!sources) {
        return sources.Failure();
    }
    curation::MergeReport report;
    if (Status merged = curation::Merge(*sources, out_, report_, options_, report); !merged) {
        return merged;
    }
    // Only the summary is skipped; the merged list has been written by now.
    if (quiet_) {
        return {};
    }
    std::string text;
    std::uint64_t written = 0;
    // Relies on the report having one entry for each source, in the same order as lists_. With 100
    // kept from the first list and 30 from the second, written ends at 130.
    for (std::size_t source = 0; source < sources->size(); ++source) {
        const auto& counts = report.sources[source];
        fmt::format_to(std::back_inserter(text), "{}: {} read, {} kept\n", lists_[source],
                       counts.read, counts.kept);
        written += counts.kept;
    }
    fmt::format_to(std::back_inserter(text), "{} dropped as duplicates, {} written to {}\n",
                   report.dropped.size(), written, out_);
    std::fputs(text.c_str(), stderr);
    return {};
}

MergeCommand::MergeCommand(CLI::App& app)
    : Command(app, "merge",
              "Merge camera lists into one, dropping the points that are the same camera.") {
    // Starts from a std::string because + cannot join two plain literals.
    Describe(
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
    // A vector option takes as many words as are given, and at least one since it is required.
    // That is why the output is named by -o and not by a last positional word.
    Options()
        .add_option("LIST", lists_, "the point lists or GIS files, most trusted first")
        ->required();
    Options().add_option("-o,--output", out_, "the point list to write")->required();
    AddDistanceOption(Options(), options_.metres);
    Options().add_option("--report", report_, "a CSV file to get one row per dropped point");
    Options().add_flag("--renumber", options_.renumber,
                       "write ids 1..n instead of the ids as read");
    AddTypeMapOption(Options(), types_);
    AddSourceOptions(Options(), source_, true, false);
    AddForceFlag(Options(), force_);
}

}  // namespace

std::unique_ptr<Command> MakeMergeCommand(CLI::App& app) {
    return std::make_unique<MergeCommand>(app);
}

}  // namespace tarvelin::cli

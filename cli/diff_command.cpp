/*
 * Compares two camera lists and answers whether they differ. Parsing fills the members, then Ask
 * reads the type map and both lists, lets DiffToOutput compare them and write the rows, and prints
 * a summary. Where the summary goes depends on whether the rows took standard output. The answer
 * comes from the comparison's result, so it is the same with and without --quiet.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "cli/camera_list_options.h"
#include "cli/commands.h"
#include "cli/point_source_options.h"
#include "cli/question_command.h"
#include "cli/standard_output.h"
#include "curation/diff_output.h"
#include "geodata/file_formats.h"
#include "io/output_place.h"

namespace tarvelin::cli {

namespace {

class DiffCommand : public QuestionCommand {
  public:
    explicit DiffCommand(CLI::App& app);

  private:
    // Whether the lists differ.
    Result<bool> Ask() override;

    std::string oldList_;
    std::string newList_;
    std::string out_;
    std::string format_;
    std::string types_;
    // The parser sets the distance in it, Ask the types.
    curation::DiffOptions options_;
};

Result<bool> DiffCommand::Ask() {
    // Checked before the lists are read, so a bad --map-types fails at once.
    Result<curation::TypeMap> types = TypeMapOf(types_);
    if (!types) {
        return types.Failure();
    }
    options_.types = *types;
    // The order matters: element 0 is the old list and element 1 the new one, as they are passed
    // to DiffToOutput below.
    const Result<std::vector<PointInput>> sources = ReadLists({oldList_, newList_});
    if (!sources) {
        return sources.Failure();
    }
    curation::DiffResult result;
    // The bar lives only inside WithProgressBar, so it has ended before the summary or a failure
    // is printed.
    if (Status compared = WithProgressBar([&](auto progress) {
            return curation::DiffToOutput((*sources)[0], (*sources)[1], options_, out_, format_,
                                          progress, result);
        });
        !compared) {
        return compared;
    }
    // The summary is the command's answer: on standard output, as diff's, unless the rows
    // went there.
    const std::string summary = curation::SummaryText(result.summary) + "\n";
    // The rows hold standard output here, and a summary line among them would break the CSV, so it
    // goes to standard error or, when quiet, nowhere.
    if (out_ == kStandardStreamName) {
        if (!quiet_) {
            std::fputs(summary.c_str(), stderr);
        }
        return result.summary.Differs();
    }
    StandardOutput out;
    if (!quiet_) {
        out.Write(summary);
    }
    // A summary that could not be delivered is a failure, not an answer: the help promises exit
    // status 3 for it rather than 0 or 1.
    if (Status written = out.Close(); !written) {
        return written;
    }
    return result.summary.Differs();
}

DiffCommand::DiffCommand(CLI::App& app)
    : QuestionCommand(app, "diff",
                      "Compare two releases of a camera list: what was added, removed, moved or "
                      "changed.") {
    // The text starts as a std::string because two character pointers cannot be joined with +.
    Describe(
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
    // Names without dashes are positional in CLI11: the first one given is OLD, the second NEW.
    Options().add_option("OLD", oldList_, "the earlier point list or GIS file")->required();
    Options().add_option("NEW", newList_, "the later point list or GIS file")->required();
    Options().add_option("--output", out_,
                         "a CSV file or a GIS file to get one row per difference");
    Options().add_option("--format", format_,
                         "the GDAL driver to write --output with (default: from its extension)");
    AddDistanceOption(Options(), options_.metres);
    // Kept as text; Ask turns it into the map, so that a bad one is returned as the command's
    // failure.
    AddTypeMapOption(Options(), types_);
    AddSourceOptions(Options(), source_, true, false);
}

}  // namespace

std::unique_ptr<Command> MakeDiffCommand(CLI::App& app) {
    // The parser holds references to the object's members, so the object stays at one address on
    // the heap and must outlive the parsing.
    return std::make_unique<DiffCommand>(app);
}

}  // namespace tarvelin::cli

/*
 * Implements the split command, which divides one list into several files by type, speed or count.
 * The constructor binds the arguments to members, which parsing fills before Run uses them. Run
 * first turns those texts into split options, then reads the list, and only then calls
 * curation::Split, so a wrong --by or type map is refused before the list is read. The resulting
 * parts are listed on standard error.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/camera_list_options.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/point_source_options.h"
#include "core/number_text.h"
#include "curation/split.h"

namespace tarvelin::cli {

namespace {

class SplitCommand : public Command {
  public:
    explicit SplitCommand(CLI::App& app);

  private:
    Status Run() override;
    // "type", "speed" or "count N".
    Result<curation::SplitOptions> SplitOptions() const;

    std::string list_;
    std::string folder_;
    std::vector<std::string> by_;
    std::string types_;
};

// Checks the words of --by as a whole: `type` and `speed` must stand alone and `count` needs its
// number, so `type 5` and a bare `count` are both usage errors.
Result<curation::SplitOptions> SplitCommand::SplitOptions() const {
    curation::SplitOptions options;
    if (by_.size() == 1 && by_[0] == "type") {
        options.by = curation::SplitBy::kType;
    } else if (by_.size() == 1 && by_[0] == "speed") {
        options.by = curation::SplitBy::kSpeed;
    } else if (by_.size() == 2 && by_[0] == "count" && !by_[1].empty() &&
               by_[1].find_first_not_of("0123456789") == std::string::npos && by_[1].size() < 19 &&
               std::stoull(by_[1]) > 0) {
        // The digits are checked before std::stoull runs, since it would accept a sign or leading
        // spaces. At most 18 digits stay below 2^64, so it cannot overflow. `007` counts as 7,
        // while `0` is refused.
        options.by = curation::SplitBy::kCount;
        options.count = std::stoull(by_[1]);
    } else {
        return Status::Usage("--by takes type, speed or count N (N points a part, at least 1)");
    }
    Result<curation::TypeMap> types = TypeMapOf(types_);
    if (!types) {
        return types.Failure();
    }
    options.types = *types;
    return options;
}

Status SplitCommand::Run() {
    const Result<curation::SplitOptions> options = SplitOptions();
    if (!options) {
        return options.Failure();
    }
    const Result<std::vector<PointInput>> sources = ReadLists({list_});
    if (!sources) {
        return sources.Failure();
    }
    std::vector<curation::SplitPart> parts;
    // Only one name was given to ReadLists, so the first source is the list to split.
    if (Status split = curation::Split((*sources)[0], folder_, *options, parts); !split) {
        return split;
    }
    // Reached only when the split succeeded, so a failed run lists no parts.
    if (!quiet_) {
        std::string text;
        for (const curation::SplitPart& part : parts) {
            text += part.path.string() + ": " + CountText(part.points, "point") + "\n";
        }
        std::fputs(text.c_str(), stderr);
    }
    return {};
}

SplitCommand::SplitCommand(CLI::App& app)
    : Command(app, "split",
              "Split a list into lists per type or speed, or into parts of N points.") {
    Describe(
        std::string(
            "--by type writes one list per type (as the package encodes it, after --map-types)\n"
            "named type-NNN.txt; --by speed one per speed (the whole number the jobs truncate\n"
            "it to), speed-NNN.txt; --by count N parts of at most N points in latitude order (as\n"
            "the package orders them; equal latitudes in list order), part-NNN.txt. Numbers are\n"
            "padded so that the names sort in their order. Each list holds its points as the\n"
            "jobs read them (all seven fields), after the header of LIST if it has one.\n"
            "FOLDER is made when it is missing; the lists are placed together, or none when\n"
            "anything fails. Standard error gets each list's name and count.\n\n") +
            JobPointsHelp(),
        {"tarvelin-cli split cameras.txt by-type --by type",
         "tarvelin-cli split cameras.txt parts --by count 50000"});
    Options().add_option("LIST", list_, "the point list or GIS file to read")->required();
    Options().add_option("FOLDER", folder_, "the folder to write the lists in")->required();
    // One or two words are taken, so `--by count 50000` arrives as two strings in `by_`, which
    // SplitOptions tells apart.
    Options().add_option("--by", by_, "type, speed or count N")->required()->expected(1, 2);
    AddTypeMapOption(Options(), types_);
    // The last argument leaves out the cameras' --map-types, because AddTypeMapOption has just
    // added the one this command uses.
    AddSourceOptions(Options(), source_, true, false);
}

}  // namespace

std::unique_ptr<Command> MakeSplitCommand(CLI::App& app) {
    return std::make_unique<SplitCommand>(app);
}

}  // namespace tarvelin::cli

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/camera_list_options.h"
#include "cli/commands.h"
#include "cli/point_source_options.h"
#include "core/number_text.h"
#include "curation/split.h"

namespace tarvelin::cli {

namespace {

struct SplitArguments {
    std::string list;
    std::string folder;
    std::vector<std::string> by;
    std::string types;
    geodata::ImportOptions source;
    bool quiet = false;
};

// "type", "speed" or "count N".
Result<curation::SplitOptions> OptionsOf(const SplitArguments& arguments) {
    curation::SplitOptions options;
    const std::vector<std::string>& by = arguments.by;
    if (by.size() == 1 && by[0] == "type") {
        options.by = curation::SplitBy::kType;
    } else if (by.size() == 1 && by[0] == "speed") {
        options.by = curation::SplitBy::kSpeed;
    } else if (by.size() == 2 && by[0] == "count" && !by[1].empty() &&
               by[1].find_first_not_of("0123456789") == std::string::npos && by[1].size() < 19 &&
               std::stoull(by[1]) > 0) {
        options.by = curation::SplitBy::kCount;
        options.count = std::stoull(by[1]);
    } else {
        return Status::Usage("--by takes type, speed or count N (N points a part, at least 1)");
    }
    Result<curation::TypeMap> types = TypeMapOf(arguments.types);
    if (!types) {
        return types.Failure();
    }
    options.types = *types;
    return options;
}

int Split(const SplitArguments& arguments) {
    const Result<curation::SplitOptions> options = OptionsOf(arguments);
    if (!options) {
        return Failed(options.Failure());
    }
    const auto sources = ReadSources({arguments.list}, arguments.source, arguments.quiet);
    if (!sources) {
        return kExitFailed;
    }
    std::vector<curation::SplitPart> parts;
    if (Status split = curation::Split((*sources)[0], arguments.folder, *options, parts); !split) {
        return Failed(split);
    }
    if (!arguments.quiet) {
        std::string text;
        for (const curation::SplitPart& part : parts) {
            text += part.path.string() + ": " + CountText(part.points, "point") + "\n";
        }
        std::fputs(text.c_str(), stderr);
    }
    return kExitOk;
}

}  // namespace

void AddSplitCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand(
        "split", "Split a list into lists per type or speed, or into parts of N points.");
    DescribeCommand(
        *command,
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
    auto arguments = std::make_shared<SplitArguments>();
    command->add_option("LIST", arguments->list, "the point list or GIS file to read")->required();
    command->add_option("FOLDER", arguments->folder, "the folder to write the lists in")
        ->required();
    command->add_option("--by", arguments->by, "type, speed or count N")
        ->required()
        ->expected(1, 2);
    AddTypeMapOption(*command, arguments->types);
    AddSourceOptions(*command, arguments->source, true, false);
    AddQuietFlag(*command, arguments->quiet);
    command->callback([arguments, &exitCode] { exitCode = Split(*arguments); });
}

}  // namespace tarvelin::cli

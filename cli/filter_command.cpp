#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <string>

#include "cli/camera_list_options.h"
#include "cli/commands.h"
#include "cli/point_source_options.h"
#include "core/number_text.h"
#include "curation/filter.h"

namespace tarvelin::cli {

namespace {

struct FilterArguments {
    std::string list;
    std::string out;
    std::string box;
    std::string radius;
    std::string within;
    std::string kinds;
    std::string speeds;
    std::string types;
    bool exclude = false;
    geodata::ImportOptions source;
    bool quiet = false;
};

// The options as the room takes them, or the usage failure of the first that is wrong.
Result<curation::FilterOptions> OptionsOf(const FilterArguments& arguments) {
    curation::FilterOptions options;
    options.within = arguments.within;
    options.withinMemoryMb = arguments.source.maxMemoryMb;
    options.exclude = arguments.exclude;
    Result<curation::TypeMap> types = TypeMapOf(arguments.types);
    if (!types) {
        return types.Failure();
    }
    options.types = *types;
    const auto take = [](const std::string& text, auto parse, auto& into) -> Status {
        if (text.empty()) {
            return {};
        }
        auto parsed = parse(text);
        if (!parsed) {
            return parsed.Failure();
        }
        into = *parsed;
        return {};
    };
    for (Status status : {take(arguments.box, curation::ParseBox, options.box),
                          take(arguments.radius, curation::ParseCircle, options.circle),
                          take(arguments.kinds, curation::ParseTypes, options.kinds),
                          take(arguments.speeds, curation::ParseSpeeds, options.speeds)}) {
        if (!status) {
            return status;
        }
    }
    return options;
}

int Filter(const FilterArguments& arguments) {
    const Result<curation::FilterOptions> options = OptionsOf(arguments);
    if (!options) {
        return Failed(options.Failure());
    }
    const auto sources = ReadSources({arguments.list}, arguments.source, arguments.quiet);
    if (!sources) {
        return kExitFailed;
    }
    curation::FilterReport report;
    if (Status filtered = curation::Filter((*sources)[0], arguments.out, *options, report);
        !filtered) {
        return Failed(filtered);
    }
    if (!arguments.quiet) {
        const std::string text = fmt::format("{} of {} written to {}\n", report.written,
                                             CountText(report.read, "point"), arguments.out);
        std::fputs(text.c_str(), stderr);
    }
    return kExitOk;
}

}  // namespace

void AddFilterCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand(
        "filter", "Keep the points of a list in a region, of some types or in a speed range.");
    DescribeCommand(
        *command,
        std::string(
            "A point is kept when it passes every option given: --bbox W,S,E,N (a box across\n"
            "the date line when W > E), --radius LON,LAT,KM (great circle, as the same-camera\n"
            "rule measures), --within FILE (a polygon of any GIS file the program reads; a point\n"
            "on the boundary is inside), --types 1,2,5 (as the package encodes them, after\n"
            "--map-types), --speed MIN..MAX (inclusive; either may be left out). --exclude keeps\n"
            "the others instead. Coordinates, types and speeds are those the jobs read.\n"
            "\n"
            "The kept points are written as the jobs read them (all seven fields), after the\n"
            "list's header if it has one; standard error gets how many. Nothing is written when\n"
            "the list or the polygon file cannot be read.\n\n") +
            JobPointsHelp() +
            " A GIS file's speed is the field import finds by name (--speed here is the range).",
        {"tarvelin-cli filter cameras.txt helsinki.txt --radius 24.94,60.17,30",
         "tarvelin-cli filter cameras.txt pacific.txt --bbox 170,-50,-170,0",
         "tarvelin-cli filter cameras.txt finland.txt --within countries.geojson --types 1,2",
         "tarvelin-cli filter cameras.txt fast.txt --speed 100.. --exclude"});
    auto arguments = std::make_shared<FilterArguments>();
    command->add_option("LIST", arguments->list, "the point list or GIS file to read")->required();
    command->add_option("OUT", arguments->out, "the point list to write")->required();
    command->add_option("--bbox", arguments->box, "W,S,E,N: only points in this box");
    command->add_option("--radius", arguments->radius,
                        "LON,LAT,KM: only points within KM kilometres of LON,LAT");
    command->add_option("--within", arguments->within,
                        "only points in (or on) a polygon of this GIS file");
    command->add_option("--types", arguments->kinds, "only points of these types: 1,2,5");
    command->add_option("--speed", arguments->speeds, "only points of speeds MIN..MAX");
    command->add_flag("--exclude", arguments->exclude, "keep the points that do not pass");
    AddTypeMapOption(*command, arguments->types);
    AddSourceOptions(*command, arguments->source, false, false);
    AddQuietFlag(*command, arguments->quiet);
    command->callback([arguments, &exitCode] { exitCode = Filter(*arguments); });
}

}  // namespace tarvelin::cli

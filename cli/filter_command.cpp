/*
 * Copies the points of one list that pass the given tests, or with --exclude the others, to a new
 * point list. The command line leaves each test as text in a member; FilterOptions turns those
 * texts into the values the filter takes. Run checks the output place first, then the options, and
 * only then reads the list, so a mistake in either costs no reading. The filter fills a report,
 * from which the warning and the final count are printed.
 */
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/camera_list_options.h"
#include "cli/command.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/output_kinds.h"
#include "cli/point_source_options.h"
#include "core/number_text.h"
#include "curation/filter.h"

namespace tarvelin::cli {

namespace {

class FilterCommand : public Command {
  public:
    explicit FilterCommand(CLI::App& app);

  private:
    Status Run() override;
    // The options as the room takes them, or the usage failure of the first that is wrong.
    Result<curation::FilterOptions> FilterOptions() const;

    std::string list_;
    std::string out_;
    std::string box_;
    std::string radius_;
    std::string within_;
    // The text of --types, which selects points. It is not the type map, which is kept in types_;
    // mixing the two would select by the wrong option.
    std::string kinds_;
    std::string speeds_;
    // The type map's text, which TypeMapOf parses. It changes how types are encoded, and --types
    // then selects among the encoded values.
    std::string types_;
    bool exclude_ = false;
};

// Inside the class the plain name FilterOptions means this method, so the type must be written
// with its namespace.
Result<curation::FilterOptions> FilterCommand::FilterOptions() const {
    curation::FilterOptions options;
    // Only the file's name is passed on here; no polygon is read yet. The memory limit given for
    // reading sources is applied to the polygon file as well.
    options.within = within_;
    options.withinMemoryMb = source_.maxMemoryMb;
    options.exclude = exclude_;
    Result<curation::TypeMap> types = TypeMapOf(types_);
    if (!types) {
        return types.Failure();
    }
    options.types = *types;
    // Parses one option into its field. An empty text means the option was not given and leaves
    // the field at its default, so the parsers never see an empty text.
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
    // All four calls run, left to right, before the loop starts, and the loop returns the first
    // failure in that order. With both --bbox and --speed malformed, the message is the one for
    // --bbox. Fields already filled do no harm, as options is dropped on failure.
    for (Status status : {take(box_, curation::ParseBox, options.box),
                          take(radius_, curation::ParseCircle, options.circle),
                          take(kinds_, curation::ParseTypes, options.kinds),
                          take(speeds_, curation::ParseSpeeds, options.speeds)}) {
        if (!status) {
            return status;
        }
    }
    return options;
}

Status FilterCommand::Run() {
    std::vector<std::filesystem::path> inputs{list_};
    // The polygon file is read too, so it goes into the output check beside the list. An empty
    // name is left out, as it stands for no file.
    if (!within_.empty()) {
        inputs.push_back(within_);
    }
    if (Status replacing = CheckReplacing({{out_, FileKind::kPointList}}, inputs, force_);
        !replacing) {
        return replacing;
    }
    const Result<curation::FilterOptions> options = FilterOptions();
    if (!options) {
        return options.Failure();
    }
    // ReadLists takes several names; with just one given, its points are the first element, used
    // below.
    const Result<std::vector<PointInput>> sources = ReadLists({list_});
    if (!sources) {
        return sources.Failure();
    }
    curation::FilterReport report;
    const Status filtered = curation::Filter((*sources)[0], out_, *options, report);
    // Printed before the status is checked, so the warning is shown even when the filter then
    // fails.
    if (!report.secondDriver.empty()) {
        PrintMessage(messages::kWarning + report.secondDriver);
    }
    if (!filtered) {
        return filtered;
    }
    if (!quiet_) {
        // report.written counts the points that came out and report.read those that went in: with
        // 30 kept of 200, the text starts with 30. It goes to standard error, which leaves
        // standard output free for data.
        const std::string text = fmt::format("{} of {} written to {}\n", report.written,
                                             CountText(report.read, "point"), out_);
        std::fputs(text.c_str(), stderr);
    }
    return {};
}

FilterCommand::FilterCommand(CLI::App& app)
    : Command(app, "filter",
              "Keep the points of a list in a region, of some types or in a speed range.") {
    Describe(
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
    Options().add_option("LIST", list_, "the point list or GIS file to read")->required();
    Options().add_option("OUT", out_, "the point list to write")->required();
    Options().add_option("--bbox", box_, "W,S,E,N: only points in this box");
    Options().add_option("--radius", radius_,
                         "LON,LAT,KM: only points within KM kilometres of LON,LAT");
    Options().add_option("--within", within_, "only points in (or on) a polygon of this GIS file");
    Options().add_option("--types", kinds_, "only points of these types: 1,2,5");
    Options().add_option("--speed", speeds_, "only points of speeds MIN..MAX");
    Options().add_flag("--exclude", exclude_, "keep the points that do not pass");
    AddForceFlag(Options(), force_);
    AddTypeMapOption(Options(), types_);
    // Unlike the other commands, this one passes two false arguments. It defines --speed itself as
    // a range, and CLI11 throws when an option name is added twice, so the source options must not
    // bring their own --speed here.
    AddSourceOptions(Options(), source_, false, false);
}

}  // namespace

std::unique_ptr<Command> MakeFilterCommand(CLI::App& app) {
    return std::make_unique<FilterCommand>(app);
}

}  // namespace tarvelin::cli

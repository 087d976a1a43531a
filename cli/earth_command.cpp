#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/console_outlets.h"
#include "cli/output_kinds.h"
#include "cli/point_source_options.h"
#include "io/output_place.h"
#include "jobs/front_end_steps.h"

namespace tarvelin::cli {

void AddEarthCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand("earth", "Write the Earth text file of a point list.");
    DescribeCommand(
        *command,
        std::string("POINTS - reads standard input; EARTH - writes standard output.\n") +
            JobPointsHelp(),
        {"tarvelin-cli earth points.txt earth.txt",
         "tarvelin-cli earth - - < points.txt > earth.txt",
         "tarvelin-cli earth cameras.gpx earth.txt"});
    auto points = std::make_shared<std::string>();
    auto earth = std::make_shared<std::string>();
    auto quiet = std::make_shared<bool>(false);
    auto force = std::make_shared<bool>(false);
    auto source = std::make_shared<geodata::ImportOptions>();
    command->add_option("POINTS", *points, "the point list (comma-separated text) or a GIS file")
        ->required();
    command->add_option("EARTH", *earth, "the Earth text file to write")->required();
    AddSourceOptions(*command, *source);
    AddForceFlag(*command, *force);
    AddQuietFlag(*command, *quiet);
    command->callback([points, earth, quiet, force, source, &exitCode] {
        if (Status replacing = CheckReplacing({{*earth, FileKind::kEarthFile}}, {*points}, *force);
            !replacing) {
            exitCode = Failed(replacing);
            return;
        }
        const std::optional<PointInput> input = ReadJobPoints(*points, *source, *quiet);
        if (!input) {
            exitCode = kExitFailed;
            return;
        }
        ConsoleOutlets outlets(*quiet);
        if (*earth == kStandardStreamName) {
            outlets.KeepStandardOutputForData();
        }
        exitCode = RunEarthJob(*input, *earth, outlets) && outlets.Close() ? kExitOk : kExitFailed;
        WarnOfLongLine(*input);
    });
}

}  // namespace tarvelin::cli

#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/console_outlets.h"
#include "io/output_place.h"
#include "jobs/front_end_steps.h"

namespace tarvelin::cli {

void AddEarthCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand("earth", "Write the Earth text file of a point list.");
    DescribeCommand(*command, "POINTS - reads standard input; EARTH - writes standard output.",
                    {"tarvelin-cli earth points.txt earth.txt",
                     "tarvelin-cli earth - - < points.txt > earth.txt"});
    auto points = std::make_shared<std::string>();
    auto earth = std::make_shared<std::string>();
    auto quiet = std::make_shared<bool>(false);
    command->add_option("POINTS", *points, "the point list (comma-separated text)")->required();
    command->add_option("EARTH", *earth, "the Earth text file to write")->required();
    AddQuietFlag(*command, *quiet);
    command->callback([points, earth, quiet, &exitCode] {
        ConsoleOutlets outlets(*quiet);
        if (*earth == kStandardStreamName) {
            outlets.KeepStandardOutputForData();
        }
        exitCode = RunEarthJob(*points, *earth, outlets) && outlets.Close() ? kExitOk : kExitFailed;
    });
}

}  // namespace tarvelin::cli

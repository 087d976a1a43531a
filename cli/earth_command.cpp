/*
 * Turns a point list into an Earth text file by running the Earth job on the points the shared job
 * runner supplies. Run first settles whether the output may be written, then hands RunJob a
 * callback that gets the points and the outlets for the job's messages. The constructor binds the
 * option texts to the members that Run reads, so parsing must come before Run.
 */
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/commands.h"
#include "cli/console_outlets.h"
#include "cli/output_kinds.h"
#include "cli/point_source_options.h"
#include "io/output_place.h"
#include "jobs/front_end_steps.h"

namespace tarvelin::cli {

namespace {

class EarthCommand : public Command {
  public:
    explicit EarthCommand(CLI::App& app);

  private:
    Status Run() override;

    std::string points_;
    std::string earth_;
};

Status EarthCommand::Run() {
    // Comes before RunJob, so a refused EARTH ends the command before the job is started.
    if (Status replacing = CheckReplacing({{earth_, FileKind::kEarthFile}}, {points_}, force_);
        !replacing) {
        return replacing;
    }
    return RunJob(points_, earth_, [this](const PointInput& points, ConsoleOutlets& outlets) {
        // The job answers only true or false, so a false becomes the AlreadyShown status instead
        // of a new message.
        return RunEarthJob(points, earth_, outlets) ? Status() : AlreadyShown();
    });
}

EarthCommand::EarthCommand(CLI::App& app)
    : Command(app, "earth", "Write the Earth text file of a point list.") {
    Describe(std::string("POINTS - reads standard input; EARTH - writes standard output.\n") +
                 JobPointsHelp(),
             {"tarvelin-cli earth points.txt earth.txt",
              "tarvelin-cli earth - - < points.txt > earth.txt",
              "tarvelin-cli earth cameras.gpx earth.txt"});
    Options()
        .add_option("POINTS", points_, "the point list (comma-separated text) or a GIS file")
        ->required();
    Options().add_option("EARTH", earth_, "the Earth text file to write")->required();
    AddSourceOptions(Options(), source_);
    AddForceFlag(Options(), force_);
}

}  // namespace

std::unique_ptr<Command> MakeEarthCommand(CLI::App& app) {
    return std::make_unique<EarthCommand>(app);
}

}  // namespace tarvelin::cli

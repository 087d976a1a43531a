/*
 * Creates an empty staging database under the given or the default name. Run checks the place,
 * lets the staging code create the file, and turns that code's exception into the status the other
 * commands use.
 */
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/standard_output.h"
#include "io/output_place.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"

namespace tarvelin::cli {

namespace {

class InitDbCommand : public Command {
  public:
    explicit InitDbCommand(CLI::App& app);

  private:
    Status Run() override;

    // Set before the constructor's body runs, so the option below can show it as its default, and
    // Run uses it when FILE is left out.
    std::string file_ = staging::kStagingFileName;
};

Status InitDbCommand::Run() {
    // The same rules as every other output: links, folders, streams.
    if (Status free = CheckOutputs({file_}, {}); !free) {
        return free;
    }
    try {
        // Only StagingError becomes a status with its message; another exception passes through to
        // the caller.
        staging::StagingDatabase::Create(file_);
    } catch (const staging::StagingError& e) {
        return Status::Error(e.what());
    }
    return quiet_ ? Status() : PrintCompletion(messages::kStoreCreated + file_ + "\n", "");
}

InitDbCommand::InitDbCommand(CLI::App& app)
    : Command(app, "init-db", "Create an empty staging database.") {
    Describe("", {"tarvelin-cli init-db GpsData.mdb"});
    Options()
        .add_option("FILE", file_, "the database to create; an existing file is refused")
        ->capture_default_str();
}

}  // namespace

std::unique_ptr<Command> MakeInitDbCommand(CLI::App& app) {
    return std::make_unique<InitDbCommand>(app);
}

}  // namespace tarvelin::cli

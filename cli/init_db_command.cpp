#include <filesystem>
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/standard_output.h"
#include "io/output_place.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"

namespace tarvelin::cli {

void AddInitDbCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand("init-db", "Create an empty staging database.");
    DescribeCommand(*command, "", {"tarvelin-cli init-db GpsData.mdb"});
    auto file = std::make_shared<std::string>(staging::kStagingFileName);
    command->add_option("FILE", *file, "the database to create; an existing file is refused")
        ->capture_default_str();
    auto quiet = std::make_shared<bool>(false);
    AddQuietFlag(*command, *quiet);
    command->callback([file, quiet, &exitCode] {
        // The same rules as every other output: links, folders, streams.
        if (Status free = CheckOutputs({*file}, {}); !free) {
            exitCode = Failed(free);
            return;
        }
        try {
            staging::StagingDatabase::Create(*file);
        } catch (const staging::StagingError& e) {
            exitCode = Failed(e.what());
            return;
        }
        exitCode = *quiet ? kExitOk : PrintCompletion(messages::kStoreCreated + *file + "\n", "");
    });
}

}  // namespace tarvelin::cli

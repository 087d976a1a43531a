/*
 * Resolves which staging database a command uses and opens it, turning a StagingError into a
 * Status. Other exceptions pass through.
 */
#include "cli/store_command.h"

#include "cli/messages.h"
#include "staging/staging_error.h"

namespace tarvelin::cli {

void StoreCommand::AddStoreOption() {
    Options().add_option("--db", store_,
                         "the staging database (default: GpsData.mdb in the current folder)");
}

std::filesystem::path StoreCommand::StoreFile() const {
    return store_.empty() ? staging::kStagingFileName : store_;
}

Result<std::unique_ptr<staging::StagingDatabase>> StoreCommand::OpenStore() const {
    const std::filesystem::path file = StoreFile();
    try {
        return std::make_unique<staging::StagingDatabase>(file);
    } catch (const staging::StagingError& e) {
        // The advice on a missing store is only for the default name. A file given with --db, or a
        // default that exists but will not open, gets the message with path and reason.
        if (store_.empty() && !std::filesystem::exists(file)) {
            return Status::Error(messages::kMissingStore);
        }
        return Status::Error(std::string(messages::kCannotOpenStore) + " \"" + file.string() +
                             "\": " + e.what());
    }
}

}  // namespace tarvelin::cli

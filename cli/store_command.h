#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "cli/command.h"
#include "staging/staging_database.h"

namespace tarvelin::cli {

// A command that works on the staging store: the one --db names, else GpsData.mdb in the
// current folder.
class StoreCommand : public Command {
  protected:
    using Command::Command;

    // Adds --db.
    void AddStoreOption();
    std::filesystem::path StoreFile() const;
    // The store, or the failure that names it and the reason (the missing default says how to
    // make one).
    Result<std::unique_ptr<staging::StagingDatabase>> OpenStore() const;

  private:
    std::string store_;  // empty: the default
};

}  // namespace tarvelin::cli

#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tarvelin::test {

// A fresh staging file made by StagingDatabase::Create, and a second connection of its own to
// arrange and inspect it behind the back of the code under test.
struct StagingStore {
    StagingStore();

    // Runs `sql` (several statements allowed) on a connection of its own.
    void Execute(const std::string& sql) const;
    // Every row of DemoTable in rowid order (key order without rowid), the six columns joined
    // by '|'.
    std::vector<std::string> Rows() const;

    TempDir folder;
    std::filesystem::path file;
};

}  // namespace tarvelin::test

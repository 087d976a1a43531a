#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_cli.h"

namespace tarvelin::test {

// The header date every packaging run of these tests uses, so outputs can be compared.
inline constexpr const char* kTestDate = "20240229";

// RunCli, also giving the tool's peak resident memory. GNU time measures it from a fresh process:
// a child spawned straight from the test would report the test's own peak as well.
ProcessResult RunCliMeasured(const std::vector<std::string>& args, long& peakRssKiB);

// `tarvelin-cli package` with the fixed date and the given staging file. With --force: these
// tests put placeholder text where the package goes, to show what a run leaves of it.
ProcessResult RunPackage(const std::filesystem::path& points, const std::filesystem::path& package,
                         const std::filesystem::path& database,
                         std::chrono::microseconds killAfter = {});

// A fresh, empty staging store made by the tool itself.
void MakeStagingStore(const std::filesystem::path& database);

// What a run may have left in the staging store: PRAGMA integrity_check's answer and the rows of
// DemoTable. Opening it rolls back what a killed run left in its journal, as the tool does.
struct StagingState {
    std::string integrity;
    long long rows = -1;
};
StagingState InspectStaging(const std::filesystem::path& database);

// The kind of name an output's temporary file carries between being finished and put in place:
// ".<target name>.tarvelin-<pid>.tmp".
bool IsTemporaryName(const std::string& name);

// The main package length for `records` records, filler included.
std::uint64_t PackageLength(std::uint64_t records);

// `count` bytes from a fixed seed: the same garbage on every run.
std::string SeededBytes(std::size_t count, unsigned seed);

// Sanitizer builds keep freed memory in quarantine; memory bounds allow for it.
bool UnderSanitizer();

}  // namespace tarvelin::test

/*
 * Starts the command-line tool as a child process for the reliability tests and supplies what they
 * compare its results with. The run helpers hand back the process result for the caller to judge,
 * except that creating a store asserts success itself. Inspection opens the staging database
 * directly and turns exceptions into part of the returned state.
 */
#include "tests/reliability/cli_harness.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "staging/staging_database.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::test {

namespace {

// Gives an empty string when there is no row or no text, which makes std::stoll throw in
// InspectStaging.
std::string FirstValue(staging::StagingDatabase& database, const char* sql) {
    auto query = database.Prepare(sql);
    std::string_view text;
    return query.Step() && query.Text(0, text) ? std::string(text) : std::string();
}

}  // namespace

ProcessResult RunCliMeasured(const std::vector<std::string>& args, long& peakRssKiB) {
    TempDir scratch;
    const auto figure = scratch / "peak";
    std::vector<std::string> argv{"/usr/bin/time", "-f", "%M", "-o", figure.string(), CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto result = RunProcess(argv);
    // After a failure GNU time writes "Command exited with non-zero status N" first.
    std::string lines = ReadFile(figure);
    while (!lines.empty() && lines.back() == '\n') {
        lines.pop_back();
    }
    // The leading "0" keeps std::stol from throwing on an empty file. With a single line, rfind
    // gives npos and npos + 1 wraps to 0, so the whole line is taken.
    peakRssKiB = std::stol("0" + lines.substr(lines.rfind('\n') + 1));
    return result;
}

ProcessResult RunPackage(const std::filesystem::path& points, const std::filesystem::path& package,
                         const std::filesystem::path& database,
                         std::chrono::microseconds killAfter) {
    return RunCli({"package", points.string(), package.string(), "--date", kTestDate, "--db",
                   database.string(), "--force"},
                  {}, killAfter);
}

void MakeStagingStore(const std::filesystem::path& database) {
    const auto made = RunCli({"init-db", database.string()});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
}

StagingState InspectStaging(const std::filesystem::path& database) {
    StagingState state;
    try {
        staging::StagingDatabase db(database);
        state.integrity = FirstValue(db, "PRAGMA integrity_check");
        state.rows = std::stoll(FirstValue(db, "SELECT count(*) FROM DemoTable"));
    } catch (const std::exception& e) {
        // Also replaces an "ok" already stored if counting the rows throws; rows then stays -1.
        state.integrity = e.what();
    }
    return state;
}

bool IsTemporaryName(const std::string& name) {
    static const std::regex pattern(R"(\..+\.tarvelin-[0-9]+\.tmp)");
    return std::regex_match(name, pattern);
}

std::uint64_t PackageLength(std::uint64_t records) {
    // The inner division rounds down: 5000 records give 1024 + 45000 + 4 * 178 = 46736, then
    // 1095312 with filler.
    const std::uint64_t beforeFiller = 1024 + 9 * records + 4 * (records / 28);
    return beforeFiller < 0x200000 ? beforeFiller + 1048576 : beforeFiller;
}

std::string SeededBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

#if defined(__SANITIZE_ADDRESS__)
#define TARVELIN_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVELIN_UNDER_ASAN 1
#endif
#endif

bool UnderSanitizer() {
#ifdef TARVELIN_UNDER_ASAN
    return true;
#else
    return false;
#endif
}

}  // namespace tarvelin::test

// Each job killed with SIGKILL at many moments of a long run: what the user had before stays
// byte for byte, or the new output is complete; nothing half-written, no rows left behind.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <set>
#include <thread>

#include "device/companion.h"
#include "tests/reliability/cli_harness.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::test {
namespace {

constexpr int kKills = 32;
constexpr std::string_view kPrevious = "what was there before";

// Enough points that a run lasts a good fraction of a second: every mode, scattered latitudes.
std::string LargePointList(int lines) {
    std::mt19937 random(7);
    std::string text = "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n";
    const char* modes[] = {"0", "1", "2", "2", "3"};
    for (int i = 0; i < lines; ++i) {
        text += std::to_string(i) + "," + std::to_string(100000 + random() % 9000000) + "e-5," +
                std::to_string(random() % 9000000) + "e-5," + std::to_string(random() % 16) + "," +
                std::to_string(random() % 1200) + "," + modes[random() % 5] + "," +
                std::to_string(random() % 360) + "\n";
    }
    return text;
}

class KillTest : public ::testing::Test {
  protected:
    using Micros = std::chrono::microseconds;

    // Kill moments spread over the whole of a run that takes `runTime`, a little beyond its end.
    std::vector<Micros> KillMoments(Micros runTime) {
        std::mt19937 random(20240229);
        std::uniform_int_distribution<long> spread(1, runTime.count() * 11 / 10);
        std::vector<Micros> moments;
        for (int i = 0; i < kKills; ++i) {
            moments.emplace_back(spread(random));
        }
        return moments;
    }

    // Only the expected files, and temporaries recognisable by name.
    void ExpectOnlyExpectedFiles(const std::filesystem::path& folder,
                                 const std::set<std::string>& expected, bool allowTemporaries) {
        for (const auto& name : FolderListing(folder)) {
            EXPECT_TRUE(expected.count(name) || (allowTemporaries && IsTemporaryName(name)))
                << "unexpected file " << name;
        }
    }

    TempDir inputs_;
    TempDir outputs_;
    TempDir reference_;
    TempDir store_;
};

TEST_F(KillTest, EarthConversionKilledAtRandomMoments) {
    const auto points = inputs_ / "points.txt";
    WriteFile(points, LargePointList(1'200'000));
    const auto referenceEarth = reference_ / "earth.txt";
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RunCli({"earth", points.string(), referenceEarth.string()}).exitStatus, 0);
    const auto runTime =
        std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now() - started);
    const std::string complete = ReadFile(referenceEarth);

    const auto earth = outputs_ / "earth.txt";
    int completed = 0;
    for (const auto moment : KillMoments(runTime)) {
        WriteFile(earth, kPrevious);
        const auto result =
            RunCli({"earth", points.string(), earth.string(), "--force"}, {}, moment);
        const std::string now = ReadFile(earth);
        EXPECT_TRUE(now == kPrevious || now == complete)
            << "killed after " << moment.count() << " us: " << now.size() << " bytes";
        completed += result.exitStatus == 0;
        ExpectOnlyExpectedFiles(outputs_.Path(), {"earth.txt"}, true);
    }
    EXPECT_LT(completed, kKills) << "no run was killed";

    ASSERT_EQ(RunCli({"earth", points.string(), earth.string(), "--force"}).exitStatus, 0);
    EXPECT_EQ(ReadFile(earth), complete);
    ExpectOnlyExpectedFiles(outputs_.Path(), {"earth.txt"}, false);
}

TEST_F(KillTest, PackagingRunKilledAtRandomMoments) {
    const auto points = inputs_ / "points.txt";
    WriteFile(points, LargePointList(60'000));
    const auto freshStore = reference_ / "GpsData.mdb";
    MakeStagingStore(freshStore);
    const auto referencePackage = reference_ / "reference.bin";
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(RunPackage(points, referencePackage, freshStore).exitStatus, 0);
    const auto runTime =
        std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now() - started);
    const std::string complete = ReadFile(referencePackage);
    const std::string completeCompanion = ReadFile(CompanionPath(referencePackage));

    const auto store = store_ / "GpsData.mdb";
    MakeStagingStore(store);
    const auto package = outputs_ / "package.bin";
    const std::set<std::string> outputs{"package.bin", CompanionPath(package).filename().string()};
    int completed = 0;
    for (const auto moment : KillMoments(runTime)) {
        WriteFile(package, kPrevious);
        WriteFile(CompanionPath(package), kPrevious);
        const auto result = RunPackage(points, package, store, moment);
        completed += result.exitStatus == 0;
        // The next reader completes a placement the kill interrupted (the previous files are
        // no package, so it fails after that).
        RunCli({"dump", package.string()});
        const std::string main = ReadFile(package);
        const std::string companion = ReadFile(CompanionPath(package));
        // The pair is the old one or the new one, never a mix.
        EXPECT_TRUE((main == kPrevious && companion == kPrevious) ||
                    (main == complete && companion == completeCompanion))
            << "killed after " << moment.count() << " us: main file of " << main.size()
            << ", companion of " << companion.size();
        if (result.exitStatus == 0) {
            EXPECT_EQ(main, complete);
            EXPECT_EQ(companion, completeCompanion);
        }
        const auto state = InspectStaging(store);
        EXPECT_EQ(state.integrity, "ok") << "killed after " << moment.count() << " us";
        EXPECT_EQ(state.rows, 0) << "killed after " << moment.count() << " us";
        ExpectOnlyExpectedFiles(outputs_.Path(), outputs, true);
    }
    EXPECT_LT(completed, kKills) << "no run was killed";

    ASSERT_EQ(RunPackage(points, package, store).exitStatus, 0);
    EXPECT_EQ(ReadFile(package), complete);
    EXPECT_EQ(ReadFile(CompanionPath(package)), completeCompanion);
    ExpectOnlyExpectedFiles(outputs_.Path(), outputs, false);
}

// A kill between finishing an output and putting it in place leaves a named temporary file. The
// next run that writes in the folder removes those of ended processes, and only those.
TEST_F(KillTest, NextRunRemovesTemporariesOfEndedRuns) {
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const auto leftover = [](const std::string& target, long pid) {
        return "." + target + ".tarvelin-" + std::to_string(pid) + ".tmp";
    };
    const std::string endedRun = leftover("earth.txt", ended);
    const std::string runningRun = leftover("earth.txt", ::getpid());
    const std::string otherTarget = leftover("other.txt", ended);
    for (const auto& name : {endedRun, runningRun, otherTarget}) {
        ASSERT_TRUE(IsTemporaryName(name));
        WriteFile(outputs_ / name, kPrevious);
    }
    const auto points = inputs_ / "points.txt";
    WriteFile(points, LargePointList(10));

    ASSERT_EQ(RunCli({"earth", points.string(), (outputs_ / "earth.txt").string()}).exitStatus, 0);
    EXPECT_EQ(FolderListing(outputs_.Path()), (std::set<std::string>{"earth.txt", runningRun}));
}

// Whether `pid` holds a file in `folder` open, named or not.
bool HoldsFileIn(pid_t pid, const std::filesystem::path& folder) {
    std::error_code failure;
    const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, failure)) {
        const auto target = std::filesystem::read_symlink(entry.path(), failure);
        if (!failure && target.string().starts_with(folder.string() + "/")) {
            return true;
        }
    }
    return false;
}

// Standard input as an import's source is copied before it is read; a kill during the copy
// leaves nothing in the temporary folder.
TEST_F(KillTest, StandardInputCopyKilledLeavesNothing) {
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    const std::string tmpdir = "TMPDIR=" + store_.Path().string();
    std::string program = CliPath();
    std::string import = "import", dash = "-", out = (outputs_ / "points.txt").string();
    char* argv[] = {program.data(), import.data(), dash.data(), out.data(), nullptr};
    char* envp[] = {const_cast<char*>(tmpdir.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ASSERT_EQ(spawned, 0);
    const std::string start = "{\"type\": \"FeatureCollection\", \"features\": [";
    EXPECT_EQ(::write(input[1], start.data(), start.size()), static_cast<ssize_t>(start.size()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!HoldsFileIn(pid, store_.Path()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(HoldsFileIn(pid, store_.Path()));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(input[1]);
    EXPECT_EQ(FolderListing(store_.Path()), std::set<std::string>{});
    EXPECT_EQ(FolderListing(outputs_.Path()), std::set<std::string>{});
}

}  // namespace
}  // namespace tarvelin::test

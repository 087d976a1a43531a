// Power cuts during a packaging run: the run's file operations are recorded, and at every sync
// the disk states a power cut could leave are rebuilt (see DiskModel) and checked as a user would
// meet them: the staging store opens, holds DemoTable as before the run or empty, and packages
// again. Also modelled, the package and its companion; `dump` then shows whether a state pairs
// one run's main file with another's companion.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "device/companion.h"
#include "staging/demo_table.h"
#include "staging/staging_database.h"
#include "tests/reliability/cli_harness.h"
#include "tests/reliability/disk_model.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::test {
namespace {

namespace fs = std::filesystem;

// At each sync: the states where nothing and everything since reached the disk; where few names
// changed since, every combination of them; and this many drawn at random (scripts/run-crash-long
// asks for thousands through TARVELIN_CRASH_DRAWS). A state met before is not checked again.
constexpr int kDrawsPerSync = 40;
constexpr std::size_t kMostNameChangesEnumerated = 8;
constexpr long long kRowsBefore = 3;

std::string Points(int count, int mode) {
    std::string text = "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n";
    for (int i = 0; i < count; ++i) {
        text += std::to_string(i) + ",113." + std::to_string(i % 997) + ",22." +
                std::to_string((i * 7919) % 100000) + ",1,60," + std::to_string(mode) + ",90\n";
    }
    return text;
}

int DrawsPerSync() {
    const char* asked = std::getenv("TARVELIN_CRASH_DRAWS");
    return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : kDrawsPerSync;
}

std::size_t Fingerprint(const std::map<fs::path, std::string>& state) {
    std::size_t print = state.size();
    for (const auto& [path, content] : state) {
        for (const std::size_t part :
             {std::hash<std::string>{}(path.string()), std::hash<std::string>{}(content)}) {
            print = print * 1000003 ^ part;
        }
    }
    return print;
}

class CrashSimulation : public ::testing::Test {
  protected:
    void SetUp() override {
        if (UnderSanitizer()) {
            GTEST_SKIP() << "a preloaded library would come before the sanitizer's runtime";
        }
        fs::create_directory(storeDir_);
        fs::create_directory(outDir_);
        MakeStagingStore(store_);
        WriteFile(smallPoints_, Points(2, 1));
    }

    // Rows a run finds already there: every state must hold them all or none.
    void AddRowsBefore() {
        staging::StagingDatabase(store_).Execute(
            "INSERT INTO DemoTable VALUES ('a', '21.5', '113.1', '60', '90', '1'), "
            "('b', '21.6', '113.2', '60', '90', '1'), ('c', '21.7', '113.3', '60', '90', '1')");
    }

    // Runs `package` under the write recorder, for the files under `roots`.
    std::vector<IoEvent> RecordedRun(const fs::path& points, const std::vector<fs::path>& roots) {
        std::string rootList;
        for (const auto& root : roots) {
            rootList += (rootList.empty() ? "" : ":") + root.string();
        }
        const auto log = dir_ / "writes.log";
        const auto result =
            RunProcess({"/usr/bin/env", std::string("LD_PRELOAD=") + TARVELIN_WRITE_RECORDER_PATH,
                        "TARVELIN_RECORD_LOG=" + log.string(), "TARVELIN_RECORD_ROOTS=" + rootList,
                        CliPath(), "package", points.string(), package_.string(), "--date",
                        kTestDate, "--db", store_.string()});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return ReadIoLog(log);
    }

    // Every problem the state shows, or nothing. The state is put back at the very paths the run
    // used, under `roots`: a commit record left in it names its files by absolute path, and a
    // reader completes the commit from those names, so a copy elsewhere would complete nothing.
    std::string Check(const std::map<fs::path, std::string>& state,
                      const std::vector<fs::path>& roots, bool withPackage) {
        for (const auto& root : roots) {
            fs::remove_all(root);
            fs::create_directory(root);
        }
        for (const auto& [path, content] : state) {
            WriteFile(path, content);
        }
        const StagingState found = InspectStaging(store_);
        if (found.integrity != "ok") {
            return "the store: " + found.integrity;
        }
        if (found.rows != kRowsBefore && found.rows != 0) {
            return "DemoTable holds " + std::to_string(found.rows) + " rows";
        }
        if (withPackage && state.contains(package_) && state.contains(CompanionPath(package_))) {
            const auto dump = RunCli({"dump", package_.string()});
            if (dump.exitStatus != 0) {
                return "the package: " + dump.err;
            }
        }
        const auto again = RunPackage(smallPoints_, outDir_ / "again.bin", store_);
        if (again.exitStatus != 0) {
            return "packaging again: " + again.err;
        }
        return InspectStaging(store_).rows == 0 ? "" : "packaging again left rows";
    }

    // Records a run on `points`, rebuilds the states at each of its syncs and at its end, and
    // checks them.
    void Simulate(const fs::path& points, const std::vector<fs::path>& roots, bool withPackage) {
        // What is there before the run is on the disk.
        DiskModel model(roots);
        const std::vector<IoEvent> events = RecordedRun(points, roots);
        std::mt19937 random(20240229);
        const int draws = DrawsPerSync();
        int drawn = 0;
        int states = 0;
        int syncs = 0;
        std::set<std::size_t> seen;
        std::vector<std::string> failures;
        const auto check = [&](std::size_t at, const std::string& how,
                               const std::map<fs::path, std::string>& state) {
            ++drawn;
            if (!seen.insert(Fingerprint(state)).second) {
                return;
            }
            ++states;
            if (const std::string problem = Check(state, roots, withPackage); !problem.empty()) {
                failures.push_back("before event " + std::to_string(at) + ", drawn as " + how +
                                   ": " + problem);
            }
        };
        const auto checkStates = [&](std::size_t at) {
            using Draw = DiskModel::Draw;
            check(at, "nothing", model.State(Draw::kNothing, random));
            check(at, "everything", model.State(Draw::kEverything, random));
            if (const std::size_t names = model.PendingNameChanges();
                names <= kMostNameChangesEnumerated) {
                for (std::uint64_t picked = 0; picked < (std::uint64_t{1} << names); ++picked) {
                    for (const Draw contents : {Draw::kEverything, Draw::kNothing}) {
                        check(at, "names " + std::to_string(picked),
                              model.State(picked, contents, random));
                    }
                }
            }
            for (int i = 0; i < draws; ++i) {
                const bool each = i % 2 == 0;
                check(at, each ? "each" : "prefix",
                      model.State(each ? Draw::kEach : Draw::kPrefix, random));
            }
        };
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i].kind == RecordKind::kSync) {
                ++syncs;
                checkStates(i);
            }
            model.Apply(events[i]);
        }
        checkStates(events.size());
        std::printf(
            "crash simulation: %zu file operations, %d syncs, %d states drawn, %d distinct ones "
            "checked, %zu bad\n",
            events.size(), syncs, drawn, states, failures.size());
        RecordProperty("states", states);
        EXPECT_GT(syncs, 0) << "the recorder saw no sync";
        for (std::size_t i = 0; i < failures.size() && i < 10; ++i) {
            ADD_FAILURE() << failures[i];
        }
    }

    TempDir dir_;
    fs::path storeDir_ = dir_ / "store";
    fs::path outDir_ = dir_ / "out";
    fs::path store_ = storeDir_ / "GpsData.mdb";
    fs::path package_ = outDir_ / "dog.bin";
    fs::path smallPoints_ = dir_ / "small.txt";
};

TEST_F(CrashSimulation, EveryStateOfTheStoreOpensAndPackagesAgain) {
    // Rows beyond SQLite's page cache, so that the store is written mid-run as well as at the
    // commit.
    const auto points = dir_ / "points.txt";
    WriteFile(points, Points(6000, 0));
    const std::vector<fs::path> roots{storeDir_};
    AddRowsBefore();
    Simulate(points, roots, false);
}

TEST_F(CrashSimulation, EveryStateOfAStoreWithoutAutoVacuumOpensAndPackagesAgain) {
    // A store made elsewhere keeps the pages of its earlier runs: this run takes them from its
    // free list, and so changes pages that were there before it.
    fs::remove(store_);
    WriteFile(store_, "");
    staging::StagingDatabase(store_).Execute(staging::CreateDemoTableSql());
    const auto points = dir_ / "points.txt";
    WriteFile(points, Points(6000, 0));
    ASSERT_EQ(RunPackage(points, outDir_ / "earlier.bin", store_).exitStatus, 0);
    const std::vector<fs::path> roots{storeDir_};
    AddRowsBefore();
    Simulate(points, roots, false);
}

// A power cut between the renames of the main file and its companion leaves the commit record,
// from which dump completes the pair before it reads it.
TEST_F(CrashSimulation, NoStatePairsANewPackageWithAnOldCompanion) {
    ASSERT_EQ(RunPackage(smallPoints_, package_, store_).exitStatus, 0);
    AddRowsBefore();
    const auto points = dir_ / "points.txt";
    WriteFile(points, Points(50, 0));
    const std::vector<fs::path> roots{storeDir_, outDir_};
    Simulate(points, roots, true);
}

}  // namespace
}  // namespace tarvelin::test

// Commit records that this program did not write for this user in their folder (planted in an
// unpacked archive, copied from another folder, made with another user's or machine's key) are
// left alone with a warning by every command that opens the folder, and nothing they name is
// touched; the program's own interrupted commit is still completed.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "device/companion.h"
#include "tests/reliability/cli_harness.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr const char* kRecordName = ".tarvelin-commit";

// Every file under `folder`, by path, with its bytes, except those named `left`.
std::map<std::string, std::string> Tree(const fs::path& folder,
                                        const std::set<std::string>& left = {}) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!left.contains(entry.path().filename().string())) {
            tree[entry.path().string()] =
                entry.is_regular_file() ? ReadFile(entry.path()) : "(folder)";
        }
    }
    return tree;
}

// The paths whose bytes differ, or that only one of the trees has.
std::string Changed(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
    std::string changed;
    for (const auto& [path, bytes] : before) {
        if (!after.contains(path) || after.at(path) != bytes) {
            changed += " " + path;
        }
    }
    for (const auto& [path, bytes] : after) {
        if (!before.contains(path)) {
            changed += " +" + path;
        }
    }
    return changed;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class PlantedCommit : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(downloads_);
        WriteFile(points_, "1,113.1,22.1,1,60,2,90\n2,113.2,22.2,1,60,2,90\n");
        MakeStagingStore(store_);
        ASSERT_EQ(
            RunCli({"export", points_.string(), (downloads_ / "cams.geojson").string()}).exitStatus,
            0);
        ASSERT_EQ(RunPackage(points_, package_, store_).exitStatus, 0);
        WriteFile(dir_ / "victimA", "victim A");
        WriteFile(dir_ / "victimB", "victim B");
        fs::create_directory(dir_ / "victims");
        WriteFile(dir_ / "victims" / "precious", "kept");
    }

    // Each command that opens the folder of the planted record, with the exit status it must
    // end with: a set is not placed over a record that is left alone.
    std::vector<std::pair<std::vector<std::string>, int>> Commands() const {
        const auto out = (dir_ / "out").string();
        return {
            {{"import", (downloads_ / "cams.geojson").string(), out + ".txt"}, 0},
            {{"dump", package_.string()}, 0},
            {{"map", package_.string(), out + ".png"}, 0},
            {{"export", package_.string(), out + ".geojson"}, 0},
            {{"earth", points_.string(), (downloads_ / "earth.txt").string()}, 0},
            {{"package", points_.string(), package_.string(), "--date", kTestDate, "--db",
              store_.string()},
             1},
        };
    }

    TempDir dir_;
    fs::path downloads_ = dir_ / "dl";
    fs::path points_ = dir_ / "points.txt";
    fs::path store_ = dir_ / "GpsData.mdb";
    fs::path package_ = downloads_ / "dog.bin";
};

TEST_F(PlantedCommit, LeavesEveryFileItNamesAlone) {
    const std::string dl = downloads_.string();
    const std::string evil = ".evil.tarvelin-123";
    const struct {
        const char* what;
        std::string record;
    } planted[] = {
        // Removes victimA, puts the attacker's file in place of victimB.
        {"absolute paths", "tarvelin-commit 1\0\0"s + (dir_ / "victimA").string() + '\0' + dl +
                               "/" + evil + ".txt\0"s + (dir_ / "victimB").string() + "\0end\0"s},
        // A folder step: the folder it replaces is emptied.
        {"a folder", "tarvelin-commit 1\0"s + dl + "/" + evil + ".gdb\0"s +
                         (dir_ / "victims").string() + "\0end\0"s},
        // Plain names, as this version writes them, with a check made up.
        {"a made-up check",
         "tarvelin-commit 2\0"s + evil + ".txt\0dog.bin\0end\0"s + std::string(32, 'x')},
    };
    for (const auto& record : planted) {
        for (const auto& [args, exitStatus] : Commands()) {
            const std::string context = std::string(record.what) + ", " + args[0];
            WriteFile(downloads_ / kRecordName, record.record);
            WriteFile(downloads_ / (evil + ".txt"), "the attacker's");
            fs::create_directories(downloads_ / (evil + ".gdb"));
            // The store, and what the command writes outside the planted folder.
            const std::set<std::string> written = {"GpsData.mdb", "out.txt", "out.png",
                                                   "out.geojson", "earth.txt"};
            const auto before = Tree(dir_.Path(), written);
            const auto result = RunCli(args);
            EXPECT_EQ(result.exitStatus, exitStatus) << context << ": " << result.err;
            EXPECT_EQ(Changed(before, Tree(dir_.Path(), written)), "") << context;
            EXPECT_EQ(Count(result.err, kRecordName + "\" is no commit record"s), 1u)
                << context << ": " << result.err;
            if (exitStatus != 0) {
                EXPECT_NE(result.err.find("is left alone"), std::string::npos) << result.err;
            }
        }
    }
}

// The program's own record, killed before its files were renamed, moved with its temporaries
// into another folder or read with another key (another user's, another machine's), is left
// alone; where it was written, with the key it was made with, it is completed.
TEST_F(PlantedCommit, OwnRecordIsCompletedOnlyWhereAndWithTheKeyItWasMadeWith) {
    if (!fs::exists("/usr/bin/strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    TempDir ownKey;
    TempDir otherKey;
    const auto withKey = [](const TempDir& key, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"/usr/bin/env", "XDG_STATE_HOME=" + key.Path().string(),
                                         CliPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv);
    };
    const auto pair = [](const fs::path& main) {
        return ReadFile(main) + ReadFile(CompanionPath(main));
    };
    const std::string before = pair(package_);
    WriteFile(points_, "1,113.1,22.1,1,60,2,90\n2,113.2,22.2,1,60,2,90\n3,113.3,22.3,1,60,0,0\n");
    // Killed at its second rename: the record is in place, no file of the set yet.
    std::vector<std::string> killed = {"/usr/bin/env",
                                       "XDG_STATE_HOME=" + ownKey.Path().string(),
                                       "/usr/bin/strace",
                                       "-f",
                                       "-o",
                                       "/dev/null",
                                       "-e",
                                       "inject=rename:signal=SIGKILL:when=2",
                                       CliPath(),
                                       "package",
                                       points_.string(),
                                       package_.string(),
                                       "--date",
                                       kTestDate,
                                       "--db",
                                       store_.string()};
    ASSERT_EQ(RunProcess(killed).exitStatus, 128 + SIGKILL);
    ASSERT_TRUE(fs::exists(downloads_ / kRecordName));
    ASSERT_EQ(pair(package_), before);

    const fs::path copy = dir_ / "copy";
    fs::copy(downloads_, copy);
    const auto copied = Tree(copy);
    for (const auto& [folder, key] : {std::pair{copy, &ownKey}, std::pair{downloads_, &otherKey}}) {
        const auto left = Tree(folder);
        const auto dump = withKey(*key, {"dump", (folder / "dog.bin").string()});
        EXPECT_EQ(dump.exitStatus, 0) << dump.err;
        EXPECT_NE(dump.err.find("its check fails"), std::string::npos) << dump.err;
        EXPECT_EQ(Changed(left, Tree(folder)), "") << folder;
    }
    EXPECT_EQ(Changed(copied, Tree(copy)), "");

    const auto dump = withKey(ownKey, {"dump", package_.string()});
    EXPECT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_EQ(dump.err.find("warning"), std::string::npos) << dump.err;
    EXPECT_FALSE(fs::exists(downloads_ / kRecordName));
    EXPECT_NE(pair(package_), before);
    EXPECT_EQ(FolderListing(downloads_),
              (std::set<std::string>{"GpsData16Bit.bin", "cams.geojson", "dog.bin"}));
}

}  // namespace
}  // namespace tarvelin::test

// The staging file damaged behind the back of an open connection, between start-up and a run,
// and a store held by another process: each run reports, returns false and loses nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "device/companion.h"
#include "jobs/packaging_run.h"
#include "tests/reliability/cli_harness.h"
#include "tests/support/recording_outlets.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::test {
namespace {

namespace fs = std::filesystem;

constexpr PackageDate kDate{2024, 2, 29};
constexpr std::string_view kPrevious = "what was there before";
// Eleven rows: two for the first point, nine for the second.
constexpr std::string_view kPoints = "1,113.0,23.0,1,60,2,0\n2,113.5,22.0,1,60,0,0\n";

void Replace(const fs::path& file, std::string_view bytes) {
    const auto replacement = file.parent_path() / "replacement";
    WriteFile(replacement, bytes);
    fs::rename(replacement, file);
}

std::string ContentOf(const fs::path& file) {
    return fs::exists(file) ? ReadFile(file) : std::string("(no file)");
}

// A store opened as the dialog opens it at start-up, and a previous package beside it.
struct OpenedStore {
    OpenedStore() {
        staging::StagingDatabase::Create(file);
        database = std::make_unique<staging::StagingDatabase>(file);
        cursor.Open(*database, staging::kSelectAll);
        WriteFile(points, kPoints);
        WriteFile(package, kPrevious);
        WriteFile(CompanionPath(package), kPrevious);
    }
    bool Run() { return RunPackaging(*database, cursor, outlets, points, package, kDate); }

    TempDir dir;
    fs::path file = dir / "GpsData.mdb";
    fs::path points = dir / "points.txt";
    fs::path package = dir / "dog.bin";
    std::unique_ptr<staging::StagingDatabase> database;
    staging::TableCursor cursor;
    RecordingOutlets outlets;
};

TEST(StagingFault, FileDamagedBetweenStartAndRunIsReportedAndNothingIsLost) {
    // A file moved or removed under an open connection can no longer be written; one whose
    // bytes were overwritten is no database at all.
    const struct {
        const char* fault;
        std::function<void(const fs::path&)> apply;
        std::string reported;
    } cases[] = {
        {"deleted", [](const fs::path& f) { fs::remove(f); },
         "attempt to write a readonly database"},
        {"replaced by garbage", [](const fs::path& f) { Replace(f, SeededBytes(8192, 3)); },
         "attempt to write a readonly database"},
        {"replaced by an empty file", [](const fs::path& f) { Replace(f, ""); },
         "attempt to write a readonly database"},
        {"overwritten with garbage", [](const fs::path& f) { WriteFile(f, SeededBytes(8192, 4)); },
         "file is not a database"},
    };
    for (const auto& c : cases) {
        OpenedStore store;
        c.apply(store.file);
        const std::string damaged = ContentOf(store.file);

        EXPECT_FALSE(store.Run()) << c.fault;
        ASSERT_FALSE(store.outlets.messages.empty()) << c.fault;
        EXPECT_EQ(store.outlets.messages.front().text, c.reported) << c.fault;
        for (const auto& message : store.outlets.messages) {
            EXPECT_TRUE(message.text == c.reported || message.text == "Data Delete！")
                << c.fault << ": " << message.text;
            EXPECT_EQ(message.caption, kApplicationTitle);
        }
        EXPECT_EQ(ReadFile(store.package), kPrevious) << c.fault;
        EXPECT_EQ(ReadFile(CompanionPath(store.package)), kPrevious) << c.fault;
        EXPECT_EQ(ContentOf(store.file), damaged) << c.fault << ": the damaged file was touched";
    }
}

TEST(StagingFault, ReadOnlyAfterStartStillServesTheOpenConnection) {
    // Rights are checked when a file is opened; the connection opened at start-up keeps its own.
    OpenedStore store;
    fs::permissions(store.file, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(store.Run());
    EXPECT_TRUE(store.outlets.messages.empty());
    EXPECT_EQ(fs::file_size(store.package), PackageLength(11));
    EXPECT_EQ(InspectStaging(store.file).rows, 0);
}

TEST(StagingFault, StoreHeldByAnotherProcessPastTheBusyTimeout) {
    TempDir dir;
    const auto store = dir / "GpsData.mdb";
    MakeStagingStore(store);
    const auto points = dir / "points.txt";
    WriteFile(points, kPoints);
    const auto package = dir / "dog.bin";
    WriteFile(package, kPrevious);

    // The holder keeps an uncommitted row, says so on `ready` and lets go once `release` closes.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(release[1]);
        staging::StagingDatabase db(store);
        db.Execute("BEGIN IMMEDIATE; INSERT INTO DemoTable (Id) VALUES ('theirs')");
        const bool told = ::write(ready[1], "+", 1) == 1;
        char byte = 0;
        while (told && ::read(release[0], &byte, 1) > 0) {
        }
        ::_exit(0);
    }
    ASSERT_GT(holder, 0);
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    const bool held = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    const ProcessResult result = held ? RunPackage(points, package, store) : ProcessResult{};
    ::close(release[1]);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(held) << "the holder could not take the lock";

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("database is locked"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadFile(package), kPrevious);
    const auto state = InspectStaging(store);
    EXPECT_EQ(state.integrity, "ok");
    EXPECT_EQ(state.rows, 0);
    EXPECT_EQ(RunPackage(points, package, store).exitStatus, 0);
}

}  // namespace
}  // namespace tarvelin::test

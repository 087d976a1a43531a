// The staging file damaged behind the back of an open connection, between start-up and a run,
// a store held by another process, and a store that fails while the point list's writer is
// silent: each run reports, returns false soon and loses nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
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

// Another process holding `store` with an uncommitted row, until the object goes.
class StoreHolder {
  public:
    explicit StoreHolder(const fs::path& store) {
        // The holder says so on `ready` and lets go once `release` closes.
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) {
            return;
        }
        holder_ = ::fork();
        if (holder_ == 0) {
            ::close(release_[1]);
            staging::StagingDatabase db(store);
            db.Execute("BEGIN IMMEDIATE; INSERT INTO DemoTable (Id) VALUES ('theirs')");
            const bool told = ::write(ready[1], "+", 1) == 1;
            char byte = 0;
            while (told && ::read(release_[0], &byte, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char byte = 0;
        held_ = holder_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~StoreHolder() {
        ::close(release_[1]);
        if (holder_ > 0) {
            ::waitpid(holder_, nullptr, 0);
        }
    }
    bool Held() const { return held_; }

  private:
    int release_[2] = {-1, -1};
    pid_t holder_ = -1;
    bool held_ = false;
};

TEST(StagingFault, StoreHeldByAnotherProcessPastTheBusyTimeout) {
    TempDir dir;
    const auto store = dir / "GpsData.mdb";
    MakeStagingStore(store);
    const auto points = dir / "points.txt";
    WriteFile(points, kPoints);
    const auto package = dir / "dog.bin";
    WriteFile(package, kPrevious);

    ProcessResult result;
    {
        StoreHolder holder(store);
        ASSERT_TRUE(holder.Held()) << "the holder could not take the lock";
        result = RunPackage(points, package, store);
    }
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("database is locked"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadFile(package), kPrevious);
    const auto state = InspectStaging(store);
    EXPECT_EQ(state.integrity, "ok");
    EXPECT_EQ(state.rows, 0);
    EXPECT_EQ(RunPackage(points, package, store).exitStatus, 0);
}

TEST(StagingFault, StoreThatFailsEndsARunWhosePointListWriterIsSilent) {
    // More than one block of rows, so the store gets rows while the list stays open.
    std::string rows;
    for (int i = 0; i < 500; ++i) {
        rows += std::to_string(i) + ",113.5,22.5,1,60,0,90\n";
    }
    const struct {
        const char* fault;
        std::function<std::unique_ptr<StoreHolder>(const fs::path&)> apply;
        std::string points;  // what the writer sends before it falls silent
        const char* reported;
    } cases[] = {
        {"held by another process",
         [](const fs::path& store) { return std::make_unique<StoreHolder>(store); }, "",
         "database is locked"},
        {"refusing every row for the whole run",
         [](const fs::path& store) {
             staging::StagingDatabase(store).Execute(
                 "CREATE TRIGGER refuse BEFORE INSERT ON DemoTable "
                 "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END");
             return nullptr;
         },
         rows, "refused"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto store = dir / "GpsData.mdb";
        MakeStagingStore(store);
        const auto holder = c.apply(store);
        const auto fifo = dir / "points.fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Read and write: a writer that is there at once and never closes while the run lasts.
        const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::write(writer, c.points.data(), c.points.size()),
                  static_cast<ssize_t>(c.points.size()));

        const auto started = std::chrono::steady_clock::now();
        const auto result = RunPackage(fifo, dir / "dog.bin", store);
        const auto took = std::chrono::steady_clock::now() - started;
        ::close(writer);

        EXPECT_EQ(result.exitStatus, 1) << c.fault;
        EXPECT_NE(result.err.find(c.reported), std::string::npos) << c.fault << ": " << result.err;
        EXPECT_FALSE(fs::exists(dir / "dog.bin")) << c.fault;
        // Not a measure of speed: without the stop, the run would wait for the writer for good.
        EXPECT_LT(took, std::chrono::seconds(60)) << c.fault;
    }
}

}  // namespace
}  // namespace tarvelin::test

// A disk that fills up mid-run, as a file-size limit and, where the test may mount one, as a
// small full tmpfs: each job exits 1 naming the file and the reason, and the previous outputs
// stay as they were.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>

#include "device/companion.h"
#include "tests/reliability/cli_harness.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::test {
namespace {

constexpr std::string_view kPrevious = "what was there before";

using Snapshot = std::map<std::string, std::string>;

Snapshot TakeSnapshot(const std::filesystem::path& folder) {
    Snapshot snapshot;
    for (const auto& name : FolderListing(folder)) {
        snapshot[name] = ReadFile(folder / name);
    }
    return snapshot;
}

class DiskFull : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string text;
        for (int i = 0; i < 5000; ++i) {
            const std::string n = std::to_string(i);
            text += n + ",113." + n + ",22." + n + ",1,60,2,90\n";
        }
        WriteFile(points_, text);
        MakeStagingStore(store_);
        storeSize_ = std::filesystem::file_size(store_);
    }

    // The previous outputs are placeholder text, so the jobs replace them with --force.

    // A job's command line, under a file-size limit of `limit` bytes unless it is 0.
    ProcessResult Run(const std::vector<std::string>& args, std::uint64_t limit = 0) {
        if (limit == 0) {
            return RunCli(args);
        }
        std::vector<std::string> argv{"/usr/bin/prlimit", "--fsize=" + std::to_string(limit), "--",
                                      CliPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv);
    }
    std::vector<std::string> Earth(const std::filesystem::path& earth) {
        return {"earth", points_.string(), earth.string(), "--force"};
    }
    std::vector<std::string> Package(const std::filesystem::path& package) {
        return {"package", points_.string(), package.string(), "--date",
                kTestDate, "--db",           store_.string(),  "--force"};
    }
    void WritePrevious(const std::filesystem::path& folder) {
        WriteFile(folder / "earth.txt", kPrevious);
        WriteFile(folder / "package.bin", kPrevious);
        WriteFile(CompanionPath(folder / "package.bin"), kPrevious);
    }

    // Exit 1 with the file and the reason named, nothing on standard output, nothing changed.
    void ExpectCleanFailure(const ProcessResult& result, std::string_view named,
                            const std::filesystem::path& folder, const Snapshot& before) {
        EXPECT_EQ(result.exitStatus, 1) << result.err;
        EXPECT_NE(result.err.find(named), std::string::npos)
            << "expected \"" << named << "\" in: " << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(TakeSnapshot(folder) == before) << "outputs changed";
        ExpectStoreAsBefore();
    }
    // The run itself gave back what it added to the store: no journal left for the next opener
    // to roll back, no file kept at the size it grew to.
    void ExpectStoreAsBefore() {
        EXPECT_FALSE(std::filesystem::exists(store_.string() + "-journal"));
        EXPECT_EQ(std::filesystem::file_size(store_), storeSize_);
        const auto state = InspectStaging(store_);
        EXPECT_EQ(state.integrity, "ok");
        EXPECT_EQ(state.rows, 0);
    }
    static std::string Named(const std::filesystem::path& file, int reason) {
        return "\"" + file.string() + "\": " + std::strerror(reason);
    }

    TempDir inputs_;
    TempDir outputs_;
    TempDir storeDir_;
    std::filesystem::path points_ = inputs_ / "points.txt";
    std::filesystem::path store_ = storeDir_ / "GpsData.mdb";
    std::uintmax_t storeSize_ = 0;
};

TEST_F(DiskFull, FileSizeLimitFailsEachJobCleanly) {
    WritePrevious(outputs_.Path());
    const auto before = TakeSnapshot(outputs_.Path());
    const auto earth = outputs_ / "earth.txt";
    const auto package = outputs_ / "package.bin";

    ExpectCleanFailure(Run(Earth(earth), 64 * 1024), Named(earth, EFBIG), outputs_.Path(), before);
    // Room for the staging rows, not for the main package file with its filler.
    ExpectCleanFailure(Run(Package(package), 1024 * 1024), Named(package, EFBIG), outputs_.Path(),
                       before);
}

TEST_F(DiskFull, StagingStoreThatCannotGrowFailsTheRun) {
    WritePrevious(outputs_.Path());
    const auto before = TakeSnapshot(outputs_.Path());
    // Rows well beyond what SQLite keeps in memory, so the store itself must grow mid-import.
    std::string text;
    for (int i = 0; i < 30'000; ++i) {
        text += std::to_string(i) + ",113.5,22.5,1,60,0,90\n";
    }
    WriteFile(points_, text);
    // The database's own words for a write that failed.
    ExpectCleanFailure(Run(Package(outputs_ / "package.bin"), 32 * 1024), "disk I/O error",
                       outputs_.Path(), before);
}

// A small tmpfs, unmounted with the object; Mounted() false (with the reason) where the test may
// not mount one.
class SmallFileSystem {
  public:
    explicit SmallFileSystem(const char* size) {
        if (::geteuid() != 0) {
            reason_ = "mounting a tmpfs needs root";
        } else if (::mount("tarvelin-test", folder_.Path().c_str(), "tmpfs", 0,
                           (std::string("size=") + size).c_str()) != 0) {
            reason_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
        }
    }
    ~SmallFileSystem() {
        if (Mounted()) {
            ::umount2(folder_.Path().c_str(), MNT_DETACH);
        }
    }
    bool Mounted() const { return reason_.empty(); }
    const std::string& Reason() const { return reason_; }
    const std::filesystem::path& Path() const { return folder_.Path(); }

  private:
    TempDir folder_;
    std::string reason_;
};

// A file in `folder` that takes up what room its disk has left.
void FillUp(const std::filesystem::path& folder) {
    std::ofstream fill(folder / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), block.size()) && fill.flush()) {
    }
}

// A 1 MiB tmpfs holding the previous outputs and a file that takes up the rest.
TEST_F(DiskFull, FullFileSystemFailsEachJobCleanly) {
    const SmallFileSystem disk("1m");
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Reason();
    }
    const auto& folder = disk.Path();
    WritePrevious(folder);
    FillUp(folder);
    const auto before = TakeSnapshot(folder);
    const auto earth = folder / "earth.txt";
    const auto package = folder / "package.bin";
    ExpectCleanFailure(Run(Earth(earth)), Named(earth, ENOSPC), folder, before);
    ExpectCleanFailure(Run(Package(package)), Named(package, ENOSPC), folder, before);
}

// The store itself on a disk that fills up mid-import.
TEST_F(DiskFull, StoreOnAFullDiskGetsItsSpaceBack) {
    const SmallFileSystem disk("2m");
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Reason();
    }
    std::string text;
    for (int i = 0; i < 30'000; ++i) {
        text += std::to_string(i) + ",113.5,22.5,1,60,0,90\n";
    }
    WriteFile(points_, text);
    store_ = disk.Path() / "GpsData.mdb";
    MakeStagingStore(store_);
    storeSize_ = std::filesystem::file_size(store_);

    const auto result = Run(Package(outputs_ / "package.bin"));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("database or disk is full"), std::string::npos) << result.err;
    ExpectStoreAsBefore();
    EXPECT_FALSE(std::filesystem::exists(outputs_ / "package.bin"));
}

// GDAL's writers go on after a failed write, or give a reason of their own for it; the export
// of every format must fail all the same, naming the file and the disk's reason, with the file
// that was there before left whole.
TEST_F(DiskFull, ExportThatOutgrowsTheDiskFails) {
    const SmallFileSystem disk("1m");
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Reason();
    }
    const auto& folder = disk.Path();
    std::string text;
    // More than the smallest format, CSV, needs.
    for (int i = 0; i < 40'000; ++i) {
        text += std::to_string(i) + ",113.5,22.5,1,60,0,90\n";
    }
    WriteFile(points_, text);
    const auto names = {"out.geojson", "out.kml", "out.gpx", "out.gpkg",
                        "out.csv",     "out.shp", "out.fgb"};
    for (const char* name : names) {
        WriteFile(folder / name, kPrevious);
    }
    // A full disk stops each format in another place: midway, and at its first bytes.
    for (const bool full : {false, true}) {
        if (full) {
            FillUp(folder);
        }
        const auto before = TakeSnapshot(folder);
        for (const char* name : names) {
            SCOPED_TRACE(std::string(name) + (full ? " on a full disk" : ""));
            const auto out = folder / name;
            ExpectCleanFailure(Run({"export", points_.string(), out.string(), "--force"}),
                               Named(out, ENOSPC), folder, before);
        }
    }
}

}  // namespace
}  // namespace tarvelin::test

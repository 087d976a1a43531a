// Where every command puts its output: links followed only as the kernel would, FIFOs, devices
// and `-` written as streams, an output that is an input refused, temporaries of ended runs
// cleared, and sets of files (a package and its companion, a shapefile) placed whole even when
// a run is killed between its renames or two runs write the same set at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "device/companion.h"
#include "tests/reliability/cli_harness.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrevious = "what was there before";

std::string PointLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        text += n + ",113." + n + ",22." + n + ",1,60,2,90\n";
    }
    return text;
}

bool IsFifo(const fs::path& path) { return fs::is_fifo(fs::symlink_status(path)); }

// Everything a reader gets from the FIFO `path` while `writer` runs.
std::string ReadFifoWhile(const fs::path& path, const std::function<void()>& writer) {
    std::string got;
    std::thread reader([&] {
        std::ifstream in(path, std::ios::binary);
        got.assign(std::istreambuf_iterator<char>(in), {});
    });
    writer();
    reader.join();
    return got;
}

class OutputPolicy : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(points_, PointLines(3));
        MakeStagingStore(store_);
        ASSERT_EQ(RunCli({"export", points_.string(), source_.string()}).exitStatus, 0);
    }

    // Each command that writes a file, writing `out`; with --force, since what lies there
    // before is placeholder text.
    std::map<std::string, std::vector<std::string>> Commands(const fs::path& out) const {
        return {
            {"earth", {"earth", points_.string(), out.string(), "--force"}},
            {"package",
             {"package", points_.string(), out.string(), "--date", kTestDate, "--db",
              store_.string(), "--force"}},
            {"export",
             {"export", points_.string(), out.string(), "--format", "GeoJSON", "--force"}},
            {"import", {"import", source_.string(), out.string(), "--force"}},
            {"map", {"map", points_.string(), out.string(), "--format", "svg", "--force"}},
        };
    }

    // What `command` writes to a regular file: the bytes every other kind of output must get.
    std::string Reference(const std::string& command) {
        TempDir folder;
        // Some formats carry the file's stem as the layer's name: the points' own, as a stream
        // gets it.
        const auto out = folder / "points.out";
        const auto result = RunCli(Commands(out).at(command));
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return ReadFile(out);
    }

    TempDir dir_;
    fs::path points_ = dir_ / "points.txt";
    fs::path store_ = dir_ / "GpsData.mdb";
    fs::path source_ = dir_ / "source.geojson";
};

TEST_F(OutputPolicy, FifosAndDevicesAreWrittenAsStreams) {
    const auto fifo = dir_ / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& [name, args] : Commands(fifo)) {
        const std::string expected = Reference(name);
        ProcessResult result;
        const std::string got = ReadFifoWhile(fifo, [&, &args = args] { result = RunCli(args); });
        EXPECT_EQ(result.exitStatus, 0) << name << ": " << result.err;
        EXPECT_EQ(got, expected) << name;
        EXPECT_TRUE(IsFifo(fifo)) << name << " replaced the FIFO";
    }
    // A device that refuses every byte: the reason, exit 1, and the device left as it is.
    for (const auto& [name, args] : Commands("/dev/full")) {
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, 1) << name;
        EXPECT_NE(result.err.find("\"/dev/full\": No space left on device"), std::string::npos)
            << name << ": " << result.err;
        EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/full"))) << name;
    }
}

// CSV is a folder of files to GDAL unless named ".csv"; as a stream it is the one file. KML and
// GPX are the file too, but for GPX's bounds, for which a stream cannot go back.
TEST_F(OutputPolicy, TextFormatsAreWrittenAsStreamsToo) {
    const auto fifo = dir_ / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string format : {"CSV", "KML", "GPX"}) {
        SCOPED_TRACE(format);
        const auto exported = [&](const std::string& out) {
            return RunCli({"export", points_.string(), out, "--format", format});
        };
        const fs::path file = dir_ / ("points." + format);
        ASSERT_EQ(exported(file.string()).exitStatus, 0);
        std::string expected = ReadFile(file);
        if (const std::size_t bounds = expected.find("<metadata>"); bounds != std::string::npos) {
            expected.erase(bounds, expected.find('\n', bounds) + 1 - bounds);
        }
        const auto dash = exported("-");
        EXPECT_EQ(dash.exitStatus, 0) << dash.err;
        EXPECT_EQ(dash.out, expected);
        EXPECT_EQ(ReadFifoWhile(fifo, [&] { EXPECT_EQ(exported(fifo.string()).exitStatus, 0); }),
                  expected);
        const auto full = exported("/dev/full");
        EXPECT_EQ(full.exitStatus, 1);
        EXPECT_NE(full.err.find("\"/dev/full\": No space left on device"), std::string::npos)
            << full.err;
    }
}

// `-` is standard output for OUT and standard input for a point list; the data is then all
// that standard output carries.
TEST_F(OutputPolicy, DashIsTheStandardStream) {
    for (const auto& [name, args] : Commands("-")) {
        if (name == "package") {
            continue;  // a package is two files: only its main file could go there
        }
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, 0) << name << ": " << result.err;
        EXPECT_EQ(result.out, Reference(name)) << name;
    }
    const std::string cli = CliPath();
    const std::string input = " < '" + points_.string() + "'";
    const struct {
        std::string command;
        std::string reference;
    } fromInput[] = {
        {"'" + cli + "' earth - -" + input, Reference("earth")},
        {"'" + cli + "' export - - --format GeoJSON" + input, Reference("export")},
        {"'" + cli + "' import - - < '" + source_.string() + "'", Reference("import")},
    };
    for (const auto& run : fromInput) {
        const auto result = RunProcess({"/bin/sh", "-c", run.command});
        EXPECT_EQ(result.exitStatus, 0) << run.command << ": " << result.err;
        EXPECT_EQ(result.out, run.reference) << run.command;
    }
    // A map reads its source twice, which standard input cannot give.
    EXPECT_EQ(RunProcess({"/bin/sh", "-c", "'" + cli + "' map - out.png" + input}).exitStatus, 2);
}

TEST_F(OutputPolicy, OwnLinkIsFollowedToItsTarget) {
    const auto real = dir_ / "points.out";
    for (const auto& [name, args] : Commands(dir_ / "link")) {
        fs::remove(dir_ / "link");
        fs::create_symlink(real.filename(), dir_ / "link");
        WriteFile(real, kPrevious);
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, 0) << name << ": " << result.err;
        EXPECT_TRUE(fs::is_symlink(dir_ / "link")) << name << " replaced the link";
        EXPECT_EQ(ReadFile(real), Reference(name)) << name;
    }
}

// A package and its companion are placed by one record in the companion's folder, which names
// its files there only: a package that leads elsewhere is refused before anything is written.
TEST_F(OutputPolicy, PackageLinkIntoAnotherFolderIsRefused) {
    const auto here = dir_ / "here";
    const auto elsewhere = dir_ / "elsewhere";
    fs::create_directory(here);
    fs::create_directory(elsewhere);
    WriteFile(elsewhere / "dog.bin", kPrevious);
    fs::create_symlink(elsewhere / "dog.bin", here / "dog.bin");
    const auto result = RunPackage(points_, here / "dog.bin", store_);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("leads into another folder than its companion"), std::string::npos)
        << result.err;
    EXPECT_EQ(ReadFile(elsewhere / "dog.bin"), kPrevious);
    EXPECT_EQ(FolderListing(here), std::set<std::string>{"dog.bin"});
    EXPECT_EQ(FolderListing(elsewhere), std::set<std::string>{"dog.bin"});
}

// A link planted by another user in a sticky world-writable folder, as the kernel's
// protected_symlinks rule sees it: writing through it is refused, its target stays as it was.
TEST_F(OutputPolicy, OtherUsersLinkInASharedFolderIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    const auto shared = dir_ / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const auto secret = dir_ / "secret";
    WriteFile(secret, kPrevious);
    const auto link = shared / "out";
    fs::create_symlink(secret, link);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    for (const auto& [name, args] : Commands(link)) {
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, 1) << name;
        EXPECT_NE(result.err.find("is a link of another user in the shared folder"),
                  std::string::npos)
            << name << ": " << result.err;
        EXPECT_EQ(ReadFile(secret), kPrevious) << name;
        EXPECT_TRUE(fs::is_symlink(link)) << name;
    }
}

// An output that is one of the files the job reads or writes, by any name.
TEST_F(OutputPolicy, OutputThatIsAnInputIsRefused) {
    const std::string p = points_.string();
    const auto package = dir_ / "dog.bin";
    ASSERT_EQ(RunPackage(points_, package, store_).exitStatus, 0);
    const auto picture = dir_ / "pts.png";  // a point list under a picture's name
    WriteFile(picture, PointLines(2));
    fs::create_symlink(points_, dir_ / "link.txt");
    const struct {
        std::vector<std::string> args;
        fs::path kept;
    } cases[] = {
        {{"package", p, p, "--db", store_.string()}, points_},
        {{"package", p, (dir_ / "link.txt").string(), "--db", store_.string()}, points_},
        {{"package", p, store_.string(), "--db", store_.string()}, store_},
        {{"earth", p, p}, points_},
        {{"map", picture.string(), picture.string()}, picture},
        {{"export", package.string(), CompanionPath(package).string(), "--format", "GeoJSON"},
         CompanionPath(package)},
        {{"import", source_.string(), source_.string()}, source_},
    };
    for (const auto& run : cases) {
        const std::string before = ReadFile(run.kept);
        const auto result = RunCli(run.args);
        EXPECT_EQ(result.exitStatus, 1) << run.args[0] << " " << run.args[2];
        EXPECT_NE(result.err.find("is the same file as"), std::string::npos) << result.err;
        EXPECT_EQ(ReadFile(run.kept), before) << run.kept;
    }
    EXPECT_EQ(InspectStaging(store_).integrity, "ok");
}

TEST_F(OutputPolicy, TemporariesOfEndedRunsAreRemoved) {
    const auto out = dir_ / "out" / "result";
    fs::create_directory(out.parent_path());
    // A pid above any the kernel hands out is gone; pid 1 lives as long as the system.
    const std::vector<std::string> ended = {".earth.txt.tarvelin-999999999.tmp",
                                            ".map.tarvelin-999999999.shp",
                                            ".map.tarvelin-999999999.dbf"};
    const std::string living = ".x.tarvelin-1.tmp";
    for (const auto& [name, args] : Commands(out)) {
        for (const auto& file : ended) {
            WriteFile(out.parent_path() / file, "left");
        }
        fs::create_directory(out.parent_path() / ".map.tarvelin-999999999.gdb");
        WriteFile(out.parent_path() / living, "in use");
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, 0) << name << ": " << result.err;
        for (const auto& entry : FolderListing(out.parent_path())) {
            EXPECT_TRUE(entry == living || !entry.starts_with(".")) << name << " left " << entry;
        }
    }
}

// An export's temporary goes with the run even when its folder was renamed away meanwhile: it
// is removed through the folder the run opened, not by the folder's old name.
TEST_F(OutputPolicy, ExportWhoseFolderIsRenamedMidRunLeavesNoTemporary) {
    const auto points = dir_ / "many.txt";
    WriteFile(points, PointLines(200'000));
    const auto folder = dir_ / "out";
    const auto moved = dir_ / "moved";
    fs::create_directory(folder);
    ProcessResult result;
    std::thread run([&] {
        result = RunCli({"export", points.string(), (folder / "points.geojson").string()});
    });
    const auto writing = [&folder] {
        const auto names = FolderListing(folder);
        return std::ranges::any_of(names, [](const std::string& name) { return name[0] == '.'; });
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!writing() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    fs::rename(folder, moved);
    run.join();
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(FolderListing(moved), std::set<std::string>{});
}

// A shapefile's files, by extension, for comparing whole sets.
std::map<std::string, std::string> ShapefileSet(const fs::path& shp) {
    std::map<std::string, std::string> set;
    for (const auto& entry : fs::directory_iterator(shp.parent_path())) {
        if (entry.path().stem() == shp.stem()) {
            set[entry.path().extension().string()] = ReadFile(entry.path());
        }
    }
    return set;
}

class SetPlacement : public OutputPolicy {
  protected:
    void SetUp() override {
        OutputPolicy::SetUp();
        WriteFile(small_, PointLines(2));
        WriteFile(large_, PointLines(40));
        for (const auto& [points, set] :
             {std::pair{small_, &oldShapefile_}, {large_, &newShapefile_}}) {
            TempDir folder;
            ASSERT_EQ(RunCli({"export", points.string(), (folder / "out.shp").string()}).exitStatus,
                      0);
            *set = ShapefileSet(folder / "out.shp");
        }
    }

    // strace stops the command with SIGKILL at its `rename`th rename.
    static ProcessResult KilledAtRename(int rename, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {
            "/usr/bin/strace", "-f", "-o",
            "/dev/null",       "-e", "inject=rename:signal=SIGKILL:when=" + std::to_string(rename),
            CliPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv);
    }

    void ExpectWholeShapefile(const fs::path& shp, const std::string& context) {
        const auto set = ShapefileSet(shp);
        EXPECT_TRUE(set == oldShapefile_ || set == newShapefile_) << context << ": a mixed set";
    }

    fs::path small_ = dir_ / "small.txt";
    fs::path large_ = dir_ / "large.txt";
    std::map<std::string, std::string> oldShapefile_;
    std::map<std::string, std::string> newShapefile_;
};

// The record goes in place by the first rename; every kill after it is completed by the next
// command that opens the set, every kill before it leaves the old set.
TEST_F(SetPlacement, KillAtAnyRenameLeavesAWholePackage) {
    if (!fs::exists("/usr/bin/strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    const auto package = dir_ / "dog.bin";
    TempDir before;
    TempDir after;
    ASSERT_EQ(RunPackage(small_, before / "dog.bin", store_).exitStatus, 0);
    ASSERT_EQ(RunPackage(large_, after / "dog.bin", store_).exitStatus, 0);
    const auto pair = [](const fs::path& main) {
        return std::pair{ReadFile(main), ReadFile(CompanionPath(main))};
    };
    for (int rename = 1; rename <= 3; ++rename) {
        ASSERT_EQ(RunPackage(small_, package, store_).exitStatus, 0);
        const auto killed = KilledAtRename(rename, {"package", large_.string(), package.string(),
                                                    "--date", kTestDate, "--db", store_.string()});
        EXPECT_EQ(killed.exitStatus, 128 + SIGKILL) << rename;
        const auto dump = RunCli({"dump", package.string()});
        EXPECT_EQ(dump.exitStatus, 0) << rename << ": " << dump.err;
        EXPECT_EQ(pair(package), pair((rename == 1 ? before : after) / "dog.bin")) << rename;
        EXPECT_EQ(InspectStaging(store_).rows, 0);
    }
}

TEST_F(SetPlacement, KillAtAnyRenameLeavesAWholeShapefile) {
    if (!fs::exists("/usr/bin/strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    const auto shp = dir_ / "set" / "out.shp";
    fs::create_directory(shp.parent_path());
    // The record, then the four files.
    for (int rename = 1; rename <= 5; ++rename) {
        ASSERT_EQ(RunCli({"export", small_.string(), shp.string()}).exitStatus, 0);
        const auto killed = KilledAtRename(rename, {"export", large_.string(), shp.string()});
        EXPECT_EQ(killed.exitStatus, 128 + SIGKILL) << rename;
        const auto imported = RunCli({"import", shp.string(), (dir_ / "back.txt").string()});
        EXPECT_EQ(imported.exitStatus, 0) << rename << ": " << imported.err;
        EXPECT_TRUE(ShapefileSet(shp) == (rename == 1 ? oldShapefile_ : newShapefile_)) << rename;
    }
}

TEST_F(SetPlacement, ConcurrentExportsToOneShapefileNeverMix) {
    const auto shp = dir_ / "set" / "out.shp";
    fs::create_directory(shp.parent_path());
    for (int round = 0; round < 15; ++round) {
        ProcessResult first;
        ProcessResult second;
        std::thread other([&] { first = RunCli({"export", small_.string(), shp.string()}); });
        second = RunCli({"export", large_.string(), shp.string()});
        other.join();
        EXPECT_EQ(first.exitStatus, 0) << first.err;
        EXPECT_EQ(second.exitStatus, 0) << second.err;
        ExpectWholeShapefile(shp, "round " + std::to_string(round));
    }
}

// Files of the old set that the new one lacks would describe the old features.
TEST_F(SetPlacement, ExportOverAShapefileRemovesItsOldSidecars) {
    const auto shp = dir_ / "set" / "out.shp";
    fs::create_directory(shp.parent_path());
    ASSERT_EQ(RunCli({"export", small_.string(), shp.string()}).exitStatus, 0);
    for (const char* sidecar : {"out.qix", "out.sbn", "out.sbx", "out.cpg"}) {
        WriteFile(shp.parent_path() / sidecar, "old index");
    }
    ASSERT_EQ(RunCli({"export", large_.string(), shp.string()}).exitStatus, 0);
    EXPECT_TRUE(ShapefileSet(shp) == newShapefile_);
}

// The folder a driver writes is replaced whole: after the second export it holds what a fresh
// export of the same points holds (import does not read this format, so sizes tell).
TEST_F(SetPlacement, FileGeodatabaseIsWrittenAndReplaced) {
    const auto exportTo = [&](const fs::path& points, const fs::path& gdb) {
        return RunCli({"export", points.string(), gdb.string(), "--format", "OpenFileGDB"});
    };
    const auto sizes = [](const fs::path& gdb) {
        std::map<std::string, std::uintmax_t> sizes;
        for (const auto& entry : fs::directory_iterator(gdb)) {
            sizes[entry.path().filename().string()] = entry.file_size();
        }
        return sizes;
    };
    TempDir fresh;
    ASSERT_EQ(exportTo(large_, fresh / "out.gdb").exitStatus, 0);
    const auto gdb = dir_ / "set" / "out.gdb";
    fs::create_directory(gdb.parent_path());
    for (const auto& points : {small_, large_}) {
        const auto result = exportTo(points, gdb);
        ASSERT_EQ(result.exitStatus, 0) << result.err;
    }
    EXPECT_EQ(sizes(gdb), sizes(fresh / "out.gdb"));
    EXPECT_EQ(FolderListing(gdb.parent_path()), std::set<std::string>{"out.gdb"});
    // Any other folder is no dataset to replace.
    fs::create_directory(dir_ / "plain");
    EXPECT_EQ(exportTo(small_, dir_ / "plain").exitStatus, 1);
}

}  // namespace
}  // namespace tarvelin::test

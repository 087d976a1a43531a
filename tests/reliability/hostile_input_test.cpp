// Inputs and paths no user should give, given anyway: each job either does its work or fails
// with a message naming the file and the reason, and never damages what was there before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "core/headings.h"
#include "device/companion.h"
#include "point_list/point_list.h"
#include "tests/reliability/cli_harness.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::test {
namespace {

using namespace std::string_literals;

// Expands to two staging rows, so packages made from this line alone are checked against a count
// of 2.
constexpr std::string_view kPoint = "7,113.12345,22.54321,3,60,2,90\n";
// The Earth form joins fields 1, 2, 5, 6 and 7 with dashes, puts fields 3 and 4 in brackets and
// ends with CR LF.
constexpr std::string_view kPointEarth = "7-113.12345-60-2-90(22.54321,3)\r\n";
constexpr std::string_view kPrevious = "what was there before";

// The Earth job is checked against `points`, one output line for each, and the package job against
// `rows`, since one point may give several.
struct Reading {
    std::uint64_t points = 0;  // lines that are not header lines
    std::uint64_t rows = 0;    // staging rows they expand to
};

// The library's own reading of a point list: what a correct run of either job must cover.
Reading ReadPoints(const std::filesystem::path& path) {
    Reading reading;
    PointFileReader reader;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(test::Succeeded(reader.Open(path)));
    // One set of slots serves the whole file: a line with few fields takes the rest from the line
    // before, which a fresh set per line would lose.
    FieldSlots slots;
    HeadingList headings;
    std::string_view line;
    while (reader.ReadLine(line)) {
        SplitLine(line, slots);
        if (!IsHeaderLine(slots[kId])) {
            ++reading.points;
            ExpandHeadings(slots[kMode], slots[kAngle], headings);
            reading.rows += headings.size();
        }
    }
    return reading;
}

std::uint64_t CountOf(const std::string& text, char c) {
    return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), c));
}

// Opens at the end to learn the size and reads only the last `count` bytes, so huge outputs are
// not loaded. The file must hold at least that many, or the subtraction wraps round.
std::string Tail(const std::filesystem::path& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const auto size = static_cast<std::size_t>(in.tellg());
    in.seekg(static_cast<std::streamoff>(size - count));
    std::string tail(count, '\0');
    in.read(tail.data(), static_cast<std::streamsize>(count));
    return tail;
}

class HostileInput : public ::testing::Test {
  protected:
    ProcessResult Earth(const std::filesystem::path& points, const std::filesystem::path& earth) {
        // Replacing the placeholder text of a previous output.
        return RunCli({"earth", points.string(), earth.string(), "--force"});
    }
    ProcessResult Package(const std::filesystem::path& points,
                          const std::filesystem::path& package) {
        if (!std::filesystem::exists(database_)) {
            MakeStagingStore(database_);
        }
        return RunPackage(points, package, database_);
    }
    void ExpectCompletePackage(const std::filesystem::path& package, std::uint64_t rows) {
        EXPECT_EQ(std::filesystem::file_size(package), PackageLength(rows));
        EXPECT_EQ(std::filesystem::file_size(CompanionPath(package)), 1024 + 16 * rows);
    }
    void ExpectStagingEmpty() {
        const auto state = InspectStaging(database_);
        EXPECT_EQ(state.integrity, "ok");
        EXPECT_EQ(state.rows, 0);
    }

    TempDir dir_;
    // Kept apart from dir_ so that listings of dir_ show only what the test and the jobs put
    // there. It must be declared before database_, whose initializer uses it.
    TempDir storeDir_;
    std::filesystem::path database_ = storeDir_ / "GpsData.mdb";
};

TEST_F(HostileInput, NulBytesAndBinaryGarbageAreData) {
    const auto points = dir_ / "points.txt";
    // The s suffix keeps the bytes after the NUL, where a plain literal would be cut. The second
    // line has only two fields, so its remaining five come from the first line.
    WriteFile(points, "7,1\0x,2,3,4,5,6\n"s + "\xff\xfe\x1a,\x80\r\n");
    const auto earth = dir_ / "earth.txt";
    auto result = Earth(points, earth);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(ReadFile(earth), "7-1\0x-4-5-6(2,3)\r\n"s + "\xff\xfe\x1a-\x80-4-5-6(2,3)\r\n");

    WriteFile(points, SeededBytes(1 << 20, 1));
    const Reading reading = ReadPoints(points);
    result = Earth(points, earth);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // A field cannot hold a line feed, since that is what ends a line, so counting them in the
    // output counts the points written.
    EXPECT_EQ(CountOf(ReadFile(earth), '\n'), reading.points);

    const auto package = dir_ / "garbage.bin";
    result = Package(points, package);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    ExpectCompletePackage(package, reading.rows);
    ExpectStagingEmpty();
}

TEST_F(HostileInput, OneLineOf200Megabytes) {
    constexpr std::size_t kLength = 200u << 20;
    const auto points = dir_ / "long.txt";
    // A single field of digits with neither a comma nor a line end, so the other six fields stay
    // empty.
    WriteFile(points, "1" + std::string(kLength - 1, '2'));

    const auto earth = dir_ / "earth.txt";
    long peakKiB = 0;
    auto result = RunCliMeasured({"earth", points.string(), earth.string()}, peakKiB);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The 9 extra bytes are the four dashes, the bracketed comma and CR LF; the 12-byte tail below
    // is three digits followed by those.
    EXPECT_EQ(std::filesystem::file_size(earth), kLength + 9);
    EXPECT_EQ(Tail(earth, 12), "222----(,)\r\n");
    // The line is held a few times over (buffer, line, slot, output line), not once per step;
    // sanitizers keep freed copies aside for a while.
    EXPECT_LT(peakKiB * 1024, (UnderSanitizer() ? 8 : 6) * kLength) << "peak " << peakKiB << " KiB";

    const auto package = dir_ / "long.bin";
    result = Package(points, package);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Empty mode and angle fields still expand to one row.
    ExpectCompletePackage(package, 1);
    // The identifier's value is far beyond 32 bits: it saturates.
    EXPECT_EQ(ReadFile(CompanionPath(package)).substr(512 + 12, 4), "\x7f\xff\xff\xff");
    ExpectStagingEmpty();
}

// A line beyond any point's is read as the jobs always read it, and said to be suspect.
TEST_F(HostileInput, ALineOfMoreThanAMebibyteIsAWarningAndChangesNoOutput) {
    for (const std::size_t length : {std::size_t{1} << 20, (std::size_t{1} << 20) + 1}) {
        const bool warned = length > (std::size_t{1} << 20);
        const auto points = dir_ / "wide.txt";
        WriteFile(points, "1,113.5,22.5,1,60,1,90\n" + std::string(length, '\0') + "\n");
        const std::string warning = "warning: \"" + points.string() + "\": line 2 is " +
                                    std::to_string(length) +
                                    " bytes long, more than 1 MiB: it may be no point list\n";
        const auto earth = Earth(points, dir_ / "earth.txt");
        EXPECT_EQ(earth.exitStatus, 0) << earth.err;
        EXPECT_EQ(earth.err.find(warning) != std::string::npos, warned) << earth.err;
        EXPECT_EQ(ReadFile(dir_ / "earth.txt").size(), length + 49);
        const auto package = Package(points, dir_ / "wide.bin");
        EXPECT_EQ(package.exitStatus, 0) << package.err;
        EXPECT_EQ(package.err.find(warning) != std::string::npos, warned) << package.err;
        ExpectCompletePackage(dir_ / "wide.bin", 2);
        const auto check = RunCli({"check", points.string(), "-q"});
        EXPECT_EQ(check.exitStatus, 1);
        EXPECT_EQ(check.err, warned ? warning : "");
    }
}

// A sparse file takes no disk and no time to make; a reader that takes its first line whole
// takes all of it into memory.
TEST_F(HostileInput, AGisFileOfAGigabyteOfNulBytesIsRefusedWithoutReadingItWhole) {
    for (const char* name : {"nul.geojson", "nul.gpx"}) {
        const auto source = dir_ / name;
        WriteFile(source, "");
        std::filesystem::resize_file(source, std::uintmax_t{1} << 30);
        long peakKiB = 0;
        const auto result = RunCliMeasured({"import", source.string(), "-"}, peakKiB);
        EXPECT_EQ(result.exitStatus, 1) << name;
        EXPECT_NE(result.err.find("not recognized"), std::string::npos) << result.err;
        EXPECT_LT(peakKiB, (UnderSanitizer() ? 600 : 300) << 10) << name;
        std::filesystem::remove(source);
    }
}

TEST_F(HostileInput, DirectoryAsPointListOrOutputIsRefused) {
    const auto folder = dir_ / "a folder";
    std::filesystem::create_directory(folder);
    const auto points = dir_ / "points.txt";
    WriteFile(points, kPoint);
    const auto earth = dir_ / "earth.txt";
    WriteFile(earth, kPrevious);
    const auto package = dir_ / "previous.bin";
    WriteFile(package, kPrevious);
    const std::string reason = std::strerror(EISDIR);

    // All four runs finish before the first check, with the folder standing in turn for the input
    // and the output of each job.
    for (const auto& result : {Earth(folder, earth), Earth(points, folder),
                               Package(folder, package), Package(points, folder)}) {
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(result.err.find("\"" + folder.string() + "\": " + reason), std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(ReadFile(earth), kPrevious);
    EXPECT_EQ(ReadFile(package), kPrevious);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // The exact listing also shows that no temporary file and no companion was left behind.
    EXPECT_EQ(FolderListing(dir_.Path()),
              (std::set<std::string>{"a folder", "earth.txt", "points.txt", "previous.bin"}));
    ExpectStagingEmpty();
}

TEST_F(HostileInput, DevNullIsAnEmptyPointListAndASink) {
    const auto earth = dir_ / "earth.txt";
    auto result = Earth("/dev/null", earth);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(ReadFile(earth), "");

    const auto points = dir_ / "points.txt";
    WriteFile(points, kPoint);
    result = Earth(points, "/dev/null");
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(FolderListing(dir_.Path()), (std::set<std::string>{"earth.txt", "points.txt"}));

    const auto package = dir_ / "empty.bin";
    result = Package("/dev/null", package);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Without rows the package is still written in full, with a companion of just 1024 bytes.
    ExpectCompletePackage(package, 0);
}

// Runs `job` while `peer` works the other end of the FIFO. Should the job never open it, the
// test opens the opposite end itself so that the peer cannot wait forever.
void WithFifoPeer(const std::filesystem::path& fifo, int peerFlags,
                  const std::function<void(int)>& peer, const std::function<void()>& job) {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // Opening a FIFO blocks until the other end is opened too, so the peer needs its own thread,
    // started before the job.
    std::thread thread([&] {
        const int fd = ::open(fifo.c_str(), peerFlags | O_CLOEXEC);
        if (fd >= 0) {
            peer(fd);
            ::close(fd);
        }
    });
    job();
    // Closed before the join: held open, it would be a writer that keeps a reading peer from
    // ever seeing the end of the data.
    const int release = ::open(
        fifo.c_str(), (peerFlags == O_RDONLY ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    // A nonblocking open for writing fails when nobody has the FIFO open for reading, so a
    // negative value is an ordinary outcome once a reading peer has finished.
    if (release >= 0) {
        ::close(release);
    }
    // The peer uses variables of this function and of the test by reference, so it must end before
    // either returns; after the join the test can read what the peer collected.
    thread.join();
}

TEST_F(HostileInput, FifoAsPointListOrEarthOutput) {
    const std::string points = std::string(kPoint) + "8,114.0,23.0\n";
    const auto fifo = dir_ / "fifo";
    const auto earth = dir_ / "earth.txt";
    WithFifoPeer(
        fifo, O_WRONLY,
        [&](int fd) {
            EXPECT_EQ(::write(fd, points.data(), points.size()),
                      static_cast<ssize_t>(points.size()));
        },
        [&] {
            const auto result = Earth(fifo, earth);
            EXPECT_EQ(result.exitStatus, 0) << result.err;
        });
    // The second point gave only three fields, so 3, 60, 2 and 90 are carried over from the first.
    EXPECT_EQ(ReadFile(earth), std::string(kPointEarth) + "8-114.0-60-2-90(23.0,3)\r\n");

    // mkfifo fails on a path that exists, and the second half makes the FIFO anew.
    std::filesystem::remove(fifo);
    const auto pointsFile = dir_ / "points.txt";
    WriteFile(pointsFile, points);
    std::string received;
    WithFifoPeer(
        fifo, O_RDONLY,
        [&](int fd) {
            char chunk[4096];
            // A read may return any part of the data; 0 comes only when the last writer has closed
            // its end.
            for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
                received.append(chunk, static_cast<std::size_t>(n));
            }
        },
        [&] {
            const auto result = Earth(pointsFile, fifo);
            EXPECT_EQ(result.exitStatus, 0) << result.err;
        });
    // The same points went through both halves, so the file from the first is the expected text
    // here.
    EXPECT_EQ(received, ReadFile(earth));
}

TEST_F(HostileInput, PathsThatAreNotUtf8) {
    const auto points = dir_ / "points\xff\xfe.txt";
    WriteFile(points, kPoint);
    const auto earth = dir_ / "earth\xc3(\x80.txt";
    const auto result = Earth(points, earth);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(ReadFile(earth), kPointEarth);
    // The message must carry the path's raw bytes, with nothing replaced or escaped.
    EXPECT_NE(result.err.find("Earth file: " + earth.string()), std::string::npos);

    // Names are bytes: the companion goes beside the package whatever the folder's or the
    // package's name holds.
    std::filesystem::create_directory(dir_ / "\xe5\x8c\x97\xff");
    for (const std::string package :
         {"\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8.bin", "\xe5\x8c\x97\xff/\xe5\x8c\x97\xff\xfe.bin"}) {
        const auto run = Package(points, dir_ / package);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        ExpectCompletePackage(dir_ / package, 2);
        // Spells the companion's name out, so the check does not depend on CompanionPath, which
        // the one above uses.
        EXPECT_EQ(std::filesystem::file_size((dir_ / package).parent_path() / "GpsData16Bit.bin"),
                  1024 + 32);
    }
}

TEST_F(HostileInput, ShortPackagePathsKeepTheCompanionBeside) {
    const auto points = dir_ / "points.txt";
    WriteFile(points, kPoint);
    MakeStagingStore(database_);
    std::filesystem::create_directory(dir_ / "d");
    // Cutting seven characters off such paths would reach into the folder part or past it.
    for (const std::string package : {"a.bin", "abc.bin", "d/x.bin"}) {
        // Clears the companion of the round before, so the size check below can only pass on one
        // that this run wrote. Removing a file that is not there is no error.
        std::filesystem::remove(dir_ / "GpsData16Bit.bin");
        // Run from inside dir_, because the package paths are relative: two have no folder part at
        // all, and they are only 5 and 7 characters long.
        const auto result = RunCli(
            {"package", points.string(), package, "--date", kTestDate, "--db", database_.string()},
            dir_.Path());
        ASSERT_EQ(result.exitStatus, 0) << package << ": " << result.err;
        EXPECT_EQ(std::filesystem::file_size(dir_ / package), PackageLength(2)) << package;
        EXPECT_EQ(std::filesystem::file_size((dir_ / package).parent_path() / "GpsData16Bit.bin"),
                  1024 + 32)
            << package;
    }
    // The last round wrote into d, so a companion here would have landed in the working folder and
    // not beside its package.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "GpsData16Bit.bin"));
}

TEST_F(HostileInput, FiveMillionEmptyLinesRepeatThePreviousPoint) {
    constexpr std::size_t kEmptyLines = 5'000'000;
    const auto points = dir_ / "empty-lines.txt";
    // The sixth field is 1 here, not 2 as in kPoint, so each point gives one row and the package
    // holds kEmptyLines + 1 of them.
    WriteFile(points, "7,113.12345,22.54321,3,60,1,90\n" + std::string(kEmptyLines, '\n'));
    // Memory stays bounded whatever the number of lines; sanitizers keep freed memory aside.
    const long limitKiB = UnderSanitizer() ? 1024 * 1024 : 96 * 1024;

    const auto earth = dir_ / "earth.txt";
    long peakKiB = 0;
    auto result = RunCliMeasured({"earth", points.string(), earth.string()}, peakKiB);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::string line = "7-113.12345-60-1-90(22.54321,3)\r\n";
    // 33 bytes times 5,000,001 lines is about 165 MB, well above the 96 MiB limit, so a job that
    // gathered its whole output in memory would fail the check below.
    EXPECT_EQ(std::filesystem::file_size(earth), line.size() * (kEmptyLines + 1));
    EXPECT_EQ(Tail(earth, line.size()), line);
    EXPECT_LT(peakKiB, limitKiB);

    MakeStagingStore(database_);
    const auto package = dir_ / "repeated.bin";
    result = RunCliMeasured({"package", points.string(), package.string(), "--date", kTestDate,
                             "--db", database_.string()},
                            peakKiB);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    ExpectCompletePackage(package, kEmptyLines + 1);
    EXPECT_LT(peakKiB, limitKiB);
    ExpectStagingEmpty();
}

// A line without end eats memory until there is none: the run stops with the reason, and what
// was there before is kept. (Sanitizers reserve more address space than any such limit allows.)
TEST_F(HostileInput, EndlessLineUnderAMemoryLimitStopsWithAReason) {
    if (UnderSanitizer()) {
        GTEST_SKIP() << "an address-space limit leaves a sanitized program no room to start";
    }
    MakeStagingStore(database_);
    const auto earth = dir_ / "earth.txt";
    const auto package = dir_ / "dog.bin";
    WriteFile(earth, kPrevious);
    WriteFile(package, kPrevious);
    const std::vector<std::vector<std::string>> runs = {
        {"earth", "/dev/zero", earth.string(), "--force"},
        {"package", "/dev/zero", package.string(), "--date", kTestDate, "--db", database_.string(),
         "--force"},
    };
    for (const auto& args : runs) {
        std::string command = "ulimit -v 400000; exec '" + std::string(CliPath()) + "'";
        for (const std::string& arg : args) {
            command += " '" + arg + "'";
        }
        const auto result = RunProcess({"/bin/sh", "-c", command});
        EXPECT_EQ(result.exitStatus, 1) << args[0] << ": " << result.err;
        const std::string reason =
            "tarvelin-cli: stopped: out of memory; every output is left as it was\n";
        EXPECT_TRUE(result.err.ends_with(reason)) << args[0] << ": " << result.err;
    }
    EXPECT_EQ(ReadFile(earth), kPrevious);
    EXPECT_EQ(ReadFile(package), kPrevious);
    EXPECT_EQ(FolderListing(dir_.Path()), (std::set<std::string>{"dog.bin", "earth.txt"}));
    ExpectStagingEmpty();
}

// Sources whose reading the budget's first look lets through, and that then need more: the
// GIS reader's own limit or the user's stops them, and the reason given is the memory, never
// GDAL's word for what followed ("Failed to read GeoJSON data", an empty KML parse error).
TEST_F(HostileInput, AGisSourceThatOutgrowsItsMemoryIsReportedAsOutOfMemory) {
    if (UnderSanitizer()) {
        GTEST_SKIP() << "the sanitizers' allocator takes no memory limit";
    }
    std::string feature = R"({"type": "FeatureCollection", "features": [{"type": "Feature",
"properties": {}, "geometry": {"type": "MultiPoint", "coordinates": [)";
    for (int i = 0; i < 400000; ++i) {
        feature += (i == 0 ? "[" : ",[") + std::string("113.5,22.5]");
    }
    WriteFile(dir_ / "one.geojson", feature + "]}}]}\n");
    std::string kml = "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n";
    for (int i = 1; i <= 300000; ++i) {
        kml += "<Placemark><Point><coordinates>113.5,22.5</coordinates></Point></Placemark>\n";
    }
    WriteFile(dir_ / "many.kml", kml + "</Document></kml>\n");
    // The shell's limit first, then the tool's options. A KML's points are read in memory
    // that does not grow with the file, unless a layer is chosen: GDAL's driver reads it then.
    const std::vector<std::array<std::string, 3>> runs = {
        {"one.geojson", "", "--max-memory 20"},
        {"many.kml", "ulimit -v 400000;", "--layer many"},
    };
    for (const auto& [name, ulimit, options] : runs) {
        const std::string source = (dir_ / name).string();
        const auto result =
            RunProcess({"/bin/sh", "-c",
                        ulimit + " exec '" + std::string(CliPath()) + "' import '" + source +
                            "' '" + (dir_ / "o.txt").string() + "' " + options});
        EXPECT_EQ(result.exitStatus, 1) << name;
        EXPECT_TRUE(result.err.ends_with("Cannot read \"" + source + "\": out of memory\n"))
            << name << ": " << result.err;
        EXPECT_FALSE(std::filesystem::exists(dir_ / "o.txt"));
    }
}

}  // namespace
}  // namespace tarvelin::test

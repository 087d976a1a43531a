#include "gis_reader/reader_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "geodata/basemap_lines.h"
#include "geodata/list_lines.h"
#include "geodata/module_loader.h"
#include "geodata/read_budget.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::gis_reader {
namespace {

namespace fs = std::filesystem;

// The longitudes run from 0 to 89 and then start again, all at latitude 30, so point 100 lies at
// [10,30].
fs::path ManyPoints(const test::TempDir& dir, int count) {
    std::string features;
    for (int i = 0; i < count; ++i) {
        // The comma goes before each feature but the first, since JSON allows none after the last.
        features += std::string(i == 0 ? "" : ",") +
                    R"({"type":"Feature","properties":{},"geometry":{"type":"Point",)" +
                    R"("coordinates":[)" + std::to_string(i % 90) + ",30]}}";
    }
    const fs::path source = dir / "many.geojson";
    test::WriteFile(source, R"({"type":"FeatureCollection","features":[)" + features + "]}");
    return source;
}

// Progress crosses from the reader as it goes, and the lines reach the list before the commit.
TEST(ReaderProcess, ProgressCrossesAndTheListIsCommittedLast) {
    const test::TempDir dir;
    const fs::path source = ManyPoints(dir, 100000);
    const Result<fs::path> reader = geodata::InstalledReader();
    ASSERT_TRUE(reader) << reader.Failure().Message();
    std::vector<int> percents;
    geodata::ImportOptions options;
    // The callback holds a reference to percents, which therefore has to outlive the read.
    options.progress = [&percents](int percent) { percents.push_back(percent); };
    geodata::KeptLines list;
    geodata::ImportReport report;
    const Status read = ReadInReaderProcess(*reader, source, list, options, report);
    ASSERT_TRUE(read) << read.Message();
    EXPECT_TRUE(list.committed);
    EXPECT_EQ(list.opened, 1);
    EXPECT_EQ(report.points, 100000U);
    // One header line and one line for each of the 100000 points.
    EXPECT_EQ(std::count(list.text.begin(), list.text.end(), '\n'), 100001);
    // A reader that reported only at its end would give a handful of calls. The same percent may
    // come twice, as is_sorted allows equal neighbours, but it may not fall.
    ASSERT_GT(percents.size(), 50U);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

// A stop ends the reader at once: a stop, and nothing committed.
TEST(ReaderProcess, AStopEndsTheReaderAndCommitsNothing) {
    const test::TempDir dir;
    const fs::path source = ManyPoints(dir, 100000);
    const Result<fs::path> reader = geodata::InstalledReader();
    ASSERT_TRUE(reader);
    std::atomic<bool> stop = false;
    geodata::ImportOptions options;
    options.stop = &stop;
    // The read's own progress raises the flag that options.stop points to. Keeping the old value
    // in the expression means that no later call can take the stop back.
    options.progress = [&stop](int percent) { stop = stop || percent >= 10; };
    geodata::KeptLines list;
    geodata::ImportReport report;
    const Status read = ReadInReaderProcess(*reader, source, list, options, report);
    // WasStopped() tells a stop that was asked for from a reader that failed.
    EXPECT_TRUE(read.WasStopped()) << read.Message();
    EXPECT_FALSE(list.committed);
}

// A basemap's lines come from the reader as the program itself reads them, a line longer
// than a frame holds too.
TEST(ReaderProcess, ABasemapComesAsTheProgramReadsIt) {
    const test::TempDir dir;
    std::string coast;
    // std::to_string writes six decimals, so vertex 1 becomes [100.000100,1.5]. No two vertices
    // are alike, and a lost or repeated one shows in the comparison below.
    for (int i = 0; i < 40000; ++i) {
        coast += (i == 0 ? "[" : ",[") + std::to_string(100 + i * 1e-4) + ",1.5]";
    }
    const fs::path source = dir / "coast.geojson";
    test::WriteFile(source, R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{},"geometry":{"type":"LineString","coordinates":[)" +
                                coast +
                                R"(]}},
{"type":"Feature","properties":{},"geometry":{"type":"Polygon","coordinates":
 [[[0,0],[1,0],[1,1],[0,0]],[[0.2,0.2],[0.4,0.2],[0.2,0.4],[0.2,0.2]]]}}]})");
    const Result<fs::path> reader = geodata::InstalledReader();
    ASSERT_TRUE(reader);
    // The same file read inside this process is the reference for what the reader sends.
    std::vector<Polyline> inside;
    ASSERT_TRUE(geodata::ReadBasemapLines(source, inside, geodata::kDefaultMaxMemoryMb));
    std::vector<Polyline> read;
    std::string secondDriver;
    const Status status = ReadBasemapInReaderProcess(*reader, source, read,
                                                     geodata::kDefaultMaxMemoryMb, secondDriver);
    ASSERT_TRUE(status) << status.Message();
    EXPECT_EQ(secondDriver, "");
    // The coast is one line, and the polygon gives two: its outer ring and its hole.
    ASSERT_EQ(read.size(), 3U);
    ASSERT_EQ(read.size(), inside.size());
    for (std::size_t line = 0; line < read.size(); ++line) {
        ASSERT_EQ(read[line].size(), inside[line].size()) << line;
        for (std::size_t i = 0; i < read[line].size(); ++i) {
            // The doubles are compared exactly, without a tolerance, so a coordinate that was
            // rounded on its way between the processes fails here.
            ASSERT_EQ(read[line][i].lon, inside[line][i].lon) << line << " " << i;
            ASSERT_EQ(read[line][i].lat, inside[line][i].lat) << line << " " << i;
        }
    }
}

// However the reader ends without its result, the failure says how and in which driver, and
// no line is committed.
TEST(ReaderProcess, AReaderThatBreaksDownIsReportedSo) {
    const test::TempDir dir;
    const struct {
        const char* source;
        const char* says;
    } cases[] = {
        {"abort.gpx", "signal 6 in the GPX driver"},
        {"exit.gpx", "exit status 3 in the GPX driver"},
        {"junk.gpx", "a malformed message in the GPX driver"},
        {"lines.gpx", "it ended without its result in the GPX driver"},
    };
    for (const auto& c : cases) {
        geodata::KeptLines list;
        geodata::ImportReport report;
        const Status read =
            ReadInReaderProcess(TARVELIN_STAND_IN_READER, dir / c.source, list, {}, report);
        EXPECT_EQ(read.Message(), "the GIS reader stopped on \"" + (dir / c.source).string() +
                                      "\" (" + c.says + ")");
        EXPECT_FALSE(list.committed) << c.source;
    }
}

// Nothing in the new temporary folder is called no-reader, so the start itself fails. The message
// then names the reader and the system's reason, where the breakdowns above name the source.
TEST(ReaderProcess, AReaderThatCannotStartIsNamed) {
    const test::TempDir dir;
    geodata::KeptLines list;
    geodata::ImportReport report;
    const Status read = ReadInReaderProcess(dir / "no-reader", dir / "a.gpx", list, {}, report);
    EXPECT_EQ(read.Message(), "Cannot start the GIS reader \"" + (dir / "no-reader").string() +
                                  "\": No such file or directory");
}

}  // namespace
}  // namespace tarvelin::gis_reader

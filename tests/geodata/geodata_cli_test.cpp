#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::RunCli;

constexpr const char* kPhoneGpx = R"(<?xml version="1.0"?>
<gpx version="1.1" creator="phone" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="22.54321" lon="113.12345"><name>17</name></wpt>
  <wpt lat="-33.86785" lon="151.2093"><name>18</name></wpt>
  <trk><name>walk</name><trkseg>
    <trkpt lat="1" lon="2"/><trkpt lat="3" lon="4"/>
  </trkseg></trk>
</gpx>
)";

TEST(ImportCommandTest, GpxWaypointsBecomeAPointList) {
    test::TempDir dir;
    test::WriteFile(dir / "phone.gpx", kPhoneGpx);
    const auto result = RunCli({"import", dir / "phone.gpx", dir / "points.txt"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out,
              "defaults: type 1, speed 0, direction type 0, direction 0\n"
              "2 points from layer \"waypoints\" written to " +
                  (dir / "points.txt").string() + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::ReadFile(dir / "points.txt"),
              "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n"
              "17,113.12345,22.54321,1,0,0,0\r\n"
              "18,151.2093,-33.86785,1,0,0,0\r\n");
}

TEST(ImportCommandTest, SkippedGeometriesAreAWarning) {
    test::TempDir dir;
    test::WriteFile(dir / "tracks.gpx", kPhoneGpx);
    const auto result =
        RunCli({"import", dir / "tracks.gpx", dir / "points.txt", "--layer", "tracks"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "Layer \"tracks\" of \"" + (dir / "tracks.gpx").string() +
                              "\" has no point features (1 line (feature 0))\n");
    EXPECT_EQ(test::FolderListing(dir.Path()), std::set<std::string>{"tracks.gpx"});
}

TEST(ImportCommandTest, FailuresKeepThePreviousListAndUsageIsStatusTwo) {
    test::TempDir dir;
    test::WriteFile(dir / "bad.geojson", "{\"type\": \"FeatureCollection\", \"features\": [");
    test::WriteFile(dir / "points.txt", "previous");
    const auto bad = RunCli({"import", dir / "bad.geojson", dir / "points.txt"});
    EXPECT_EQ(bad.exitStatus, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find((dir / "bad.geojson").string()), std::string::npos) << bad.err;
    EXPECT_EQ(test::ReadFile(dir / "points.txt"), "previous");
    EXPECT_EQ(test::FolderListing(dir.Path()),
              (std::set<std::string>{"bad.geojson", "points.txt"}));

    EXPECT_EQ(RunCli({"import", dir / "bad.geojson"}).exitStatus, 2);
    EXPECT_EQ(RunCli({"import", "a", "b", "--colour", "red"}).exitStatus, 2);
}

}  // namespace
}  // namespace tarvelin

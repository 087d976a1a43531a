#include <gtest/gtest.h>

#include <filesystem>
#include <random>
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
              "crs: WGS 84 (EPSG:4326)\n"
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

// The package of a point list, through the tool's own staging store, with a fixed date; each
// package in a folder of its own, as its companion takes a fixed name.
std::string PackageOf(const fs::path& points, const fs::path& folder) {
    fs::create_directory(folder);
    const auto made = RunCli({"init-db", folder / "GpsData.mdb"});
    EXPECT_EQ(made.exitStatus, 0) << made.err;
    const auto packaged = RunCli({"package", points, folder / "dog.bin", "--date", "20240229",
                                  "--db", folder / "GpsData.mdb"});
    EXPECT_EQ(packaged.exitStatus, 0) << packaged.err;
    return test::ReadFile(folder / "dog.bin") + test::ReadFile(folder / "GpsData16Bit.bin");
}

// Exports `points` to GeoJSON, imports that, and expects both lists to package the same bytes.
void ExpectGeoJsonRoundTrip(const std::string& points) {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt", points);
    const auto exported = RunCli({"export", dir / "points.txt", dir / "points.geojson"});
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    const auto imported = RunCli({"import", dir / "points.geojson", dir / "back.txt"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    const std::string original = PackageOf(dir / "points.txt", dir / "original");
    const std::string back = PackageOf(dir / "back.txt", dir / "back");
    EXPECT_GT(original.size(), 2048u);
    EXPECT_TRUE(original == back) << "packages differ";
}

TEST(GeoJsonRoundTripTest, AwkwardValuesPackageTheSame) {
    ExpectGeoJsonRoundTrip(
        "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n"
        "-7,-0.12755,-33.86785,3,65,2,359.9\r\n"              // product just below a unit
        "2147483648,167.77216,83.88608,256,2600,0,70000\r\n"  // beyond 24 and 32 bits
        "0,-167.77216,-83.88608,-1,5,1,-200\r\n"
        "12,113.123456789012,22.000000000000004,1,9.999999999999999,2,-90\r\n"
        "13,1e2,-1.5e1,007,0.5,1,180\r\n"
        "14,151.2093,-33.86784,3\r\n"  // the rest from the line before
        "\r\n"                         // the point before, again
        "15,-0,0.00001,255,255.99,2,179.5\r\n"
        "16,0.000009999999999999999,-0.000009999999999999999,1,60,1,0\r\n");
}

TEST(GeoJsonRoundTripTest, HundredThousandGeneratedPointsPackageTheSame) {
    std::mt19937 random(20240229);
    const auto decimal = [&](double low, double high, int places) {
        const double value = std::uniform_real_distribution<double>(low, high)(random);
        char text[48];
        std::snprintf(text, sizeof text, "%.*f", places, value);
        return std::string(text);
    };
    std::string points = "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n";
    for (int id = 1; id <= 100000; ++id) {
        const int places = static_cast<int>(random() % 10);
        points += std::to_string(id) + "," + decimal(-180, 180, places) + "," +
                  decimal(-90, 90, places) + "," + std::to_string(random() % 300) + "," +
                  decimal(0, 200, static_cast<int>(random() % 3)) + "," +
                  std::to_string(random() % 3) + "," +
                  decimal(-360, 720, static_cast<int>(random() % 3)) + "\r\n";
    }
    ExpectGeoJsonRoundTrip(points);
}

TEST(ExportCommandTest, APackageExportImportsToTheSamePackage) {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt",
                    "1,113.93245,22.54012,1,60,2,90\n"
                    "2,151.2093,-33.86785,3,50,0,45\n"
                    "3,-0.12755,51.50735,2,35,1,359\n");
    const std::string original = PackageOf(dir / "points.txt", dir / "original");
    const auto exported = RunCli({"export", dir / "original" / "dog.bin", dir / "dog.geojson"});
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    EXPECT_EQ(exported.out,
              "12 records written to " + (dir / "dog.geojson").string() + " (GeoJSON)\n");
    const auto imported = RunCli({"import", dir / "dog.geojson", dir / "back.txt"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    EXPECT_TRUE(PackageOf(dir / "back.txt", dir / "back") == original) << "packages differ";
}

TEST(ExportCommandTest, BadInputFailsAndUnknownFormatIsUsage) {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt", "1,113.5,22.5,3,60,1,90\n");
    const auto missing = RunCli({"export", dir / "missing.txt", dir / "out.gpx"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("missing.txt"), std::string::npos) << missing.err;
    const auto unknown = RunCli({"export", dir / "points.txt", dir / "out.dat"});
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_EQ(unknown.err, "Cannot tell the format of \"" + (dir / "out.dat").string() +
                               "\" from its extension: name a driver with --format\n");
    EXPECT_EQ(test::FolderListing(dir.Path()), std::set<std::string>{"points.txt"});
    const auto named = RunCli({"export", dir / "points.txt", dir / "out.dat", "--format", "GPX"});
    EXPECT_EQ(named.exitStatus, 0) << named.err;
    EXPECT_EQ(test::FolderListing(dir.Path()), (std::set<std::string>{"out.dat", "points.txt"}));
}

}  // namespace
}  // namespace tarvelin

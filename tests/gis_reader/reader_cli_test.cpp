/*
 * Runs the built tool on GIS files and checks what its user gets when the reader crashes, when a
 * second driver takes over and when all goes well. The placemark kTrackWithoutWhenPlacemark is
 * what brings the LIBKML driver down here. Packed in a KMZ it ends the job, while in a plain .kml
 * file the KML driver gets a second try. The last test compares the tool's lists with those
 * ImportPointList writes when called from the test itself.
 */
#include <cpl_vsi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "geodata/point_import.h"
#include "tests/geodata/gis_fixtures.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::FolderListing;
using test::ReadFile;
using test::RunCli;
using test::WriteFile;

// A KMZ holding `kml`: a file that only the LIBKML driver reads.
void WriteKmz(const fs::path& path, const std::string& kml) {
    // Opening this name for writing makes GDAL create the archive and doc.kml within it.
    const std::string inner = "/vsizip/" + path.string() + "/doc.kml";
    VSILFILE* file = VSIFOpenL(inner.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(VSIFWriteL(kml.data(), 1, kml.size(), file), kml.size());
    // The close is checked as well, because a zip archive is complete only once its directory has
    // been written at the end.
    ASSERT_EQ(VSIFCloseL(file), 0);
}

// The part that all crash messages share. It has no "warning: " before it and no line end after
// it, so that each test can add what should stand there.
std::string StoppedOn(const fs::path& source) {
    return "the GIS reader stopped on \"" + source.string() + "\" (signal 11 in the LIBKML driver)";
}

// Every job that reads a GIS file, a map's basemap and a filter's polygons read it in the reader:
// its crash is a failure naming the file, the signal and the driver, and nothing is written.
TEST(GisReader, ACrashFailsEveryJobNamingTheDriverAndWritesNothing) {
    const test::TempDir dir;
    const fs::path source = dir / "crash.kmz";
    WriteKmz(source, test::KmlOf(test::kTrackWithoutWhenPlacemark));
    ASSERT_EQ(RunCli({"init-db", dir / "GpsData.mdb"}).exitStatus, 0);
    const fs::path list = dir / "list.txt";
    // A good list, so that the last two jobs can fail only on their basemap or their polygons.
    WriteFile(list, "1,113.5,22.5,1,0,0,0\n");
    // Taken once the source, the database and the list are in place, so any name a job adds or
    // removes shows up as a difference.
    const std::set<std::string> before = FolderListing(dir.Path());
    const struct {
        std::vector<std::string> args;
        int exitStatus;
    } jobs[] = {
        {{"import", source, dir / "points.txt"}, 1},
        {{"import", source, "-"}, 1},
        {{"package", source, dir / "dog.bin", "--db", dir / "GpsData.mdb"}, 1},
        {{"earth", source, dir / "earth.txt"}, 1},
        {{"check", source}, 3},
        {{"map", source, dir / "map.png"}, 1},
        {{"export", source, dir / "points.geojson"}, 1},
        {{"map", list, dir / "map.png", "--basemap", source}, 1},
        {{"filter", list, dir / "kept.txt", "--within", source}, 1},
    };
    for (const auto& job : jobs) {
        const auto run = RunCli(job.args);
        EXPECT_EQ(run.exitStatus, job.exitStatus) << job.args[0] << ": " << run.err;
        // The line must end right after the crash message: a KMZ gets no second try with the KML
        // driver, which would add more text here.
        EXPECT_NE(run.err.find(StoppedOn(source) + "\n"), std::string::npos) << run.err;
        // This matters most for the import to "-", where points would otherwise go to the standard
        // output.
        EXPECT_EQ(run.out, "") << job.args[0];
        EXPECT_EQ(FolderListing(dir.Path()), before) << job.args[0];
    }
}

// After LIBKML crashed, the KML driver reads the file once more, with a warning saying so.
TEST(GisReader, ReadsWithTheKmlDriverOnceLibkmlCrashed) {
    const test::TempDir dir;
    const fs::path mixed = dir / "mixed.kml";
    // One good point and the track that crashes LIBKML: the second read must return the point, and
    // the track must add no row to the list.
    WriteFile(mixed, test::KmlOf(std::string("<Placemark><name>7</name><Point><coordinates>113.5,"
                                             "22.5</coordinates></Point></Placemark>") +
                                 test::kTrackWithoutWhenPlacemark));
    const auto read = RunCli({"import", mixed, dir / "points.txt"});
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    EXPECT_NE(read.err.find("warning: " + StoppedOn(mixed) + "; read again with the KML driver\n"),
              std::string::npos)
        << read.err;
    EXPECT_EQ(ReadFile(dir / "points.txt"),
              "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n7,113.5,22.5,1,0,0,0\r\n");

    // What the second driver makes of the file is said after the crash.
    const fs::path track = dir / "track.kml";
    WriteFile(track, test::KmlOf(test::kTrackWithoutWhenPlacemark));
    const auto failed = RunCli({"import", track, dir / "track.txt"});
    EXPECT_EQ(failed.exitStatus, 1);
    // Found at position 0, so the crash comes first and the second driver's complaint follows it
    // in the same message.
    EXPECT_EQ(failed.err.find(StoppedOn(track) + "; read again with the KML driver: No layer with "
                                                 "point features in"),
              0)
        << failed.err;
    EXPECT_FALSE(fs::exists(dir / "track.txt"));
}

// The reader's list is the one an import in the program itself writes, byte for byte.
TEST(GisReader, WritesTheListAnImportInTheProgramWrites) {
    const test::TempDir dir;
    // Besides plain points, the sources hold what the two ways could treat differently: a line
    // among points, a multipoint with a null speed, a row without a name and a row of empty
    // fields.
    const std::vector<std::pair<std::string, std::string>> sources = {
        {"phone.gpx", test::kPhoneGpx},
        {"cameras.geojson",
         R"({"type": "FeatureCollection", "features": [
{"type": "Feature", "geometry": {"type": "Point", "coordinates": [113.98765, 22.5]},
 "properties": {"id": "a1", "type": 3, "speed": 60, "dirtype": "2", "direction": 90}},
{"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[0, 0], [1, 1]]}},
{"type": "Feature", "geometry": {"type": "MultiPoint", "coordinates": [[-0.1278, 51.5074],
 [2.3522, 48.8566]]}, "properties": {"speed": null}}]})"},
        {"cities.csv", "LON,LAT,NAME\n113.5,22.5,41\n2.3522,48.8566,\n"},
        {"points.kml", test::KmlOf("<Placemark><name>7</name><Point><coordinates>113.5,22.5"
                                   "</coordinates></Point></Placemark>")},
        {"list.txt", "IDX,X,Y\n5,113.12345,22.54321,2,40,1,270\n,,\n"},
    };
    for (const auto& [name, content] : sources) {
        const fs::path source = dir / name;
        WriteFile(source, content);
        geodata::ImportReport report;
        ASSERT_TRUE(geodata::ImportPointList(source, dir / "inside.txt", {}, report)) << name;
        const auto read = RunCli({"import", source, dir / "reader.txt"});
        ASSERT_EQ(read.exitStatus, 0) << read.err;
        EXPECT_EQ(ReadFile(dir / "reader.txt"), ReadFile(dir / "inside.txt")) << name;
        // The count comes from the report of the import made here, and " point" also matches the
        // plural.
        EXPECT_NE(read.out.find(std::to_string(report.points) + " point"), std::string::npos)
            << read.out;
    }
}

}  // namespace
}  // namespace tarvelin

// Files as users have them, through the built tool: tracks and flight logs, street addresses
// as names, coordinates in forms that are not decimal degrees, files GDAL cannot open.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/geodata/gis_fixtures.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::RunCli;

constexpr const char* kHeader = "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n";

// Writes `content` as `name` in `dir`, imports it to o.txt and gives the warnings.
std::string ImportWarnings(const test::TempDir& dir, const std::string& name,
                           const std::string& content) {
    // The checks in here do not end the caller's test: a failed import is recorded and its error
    // text is still returned, so the caller's comparison shows it too.
    test::WriteFile(dir / name, content);
    const auto read = RunCli({"import", dir / name, dir / "o.txt"});
    EXPECT_EQ(read.exitStatus, 0) << read.err;
    return read.err;
}

// A flight log: a gx:Track and a LineString, no point.
constexpr const char* kTrackKml = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2">
<Document><Placemark><name>Flight</name><gx:Track>
<when>2024-01-01T00:00:00Z</when><when>2024-01-01T00:01:00Z</when>
<gx:coord>113.5 22.5 10</gx:coord><gx:coord>113.6 22.6 20</gx:coord>
</gx:Track></Placemark>
<Placemark><name>Log</name><LineString><coordinates>1,2 3,4</coordinates></LineString></Placemark>
</Document></kml>
)";

// Without the option a file of lines is an error, and the message has to name the option that
// would read it. With it, both the gx:Track and the LineString give one point per vertex.
TEST(SourceFormsTest, TracksAreRefusedWithTheWayToReadThemAndReadWithVertices) {
    test::TempDir dir;
    test::WriteFile(dir / "flight.kml", kTrackKml);
    const auto refused = RunCli({"import", dir / "flight.kml", dir / "o.txt"});
    EXPECT_EQ(refused.exitStatus, 1);
    // The layer is called "flight" after the file, and both placemarks are in it, although only
    // one of them is a track.
    EXPECT_EQ(refused.err, "No layer with point features in \"" + (dir / "flight.kml").string() +
                               "\": its layers are \"flight\"; \"flight\" holds lines or tracks: "
                               "--vertices takes every vertex of them as a point\n");
    EXPECT_EQ(test::FolderListing(dir.Path()), std::set<std::string>{"flight.kml"});

    const auto read = RunCli({"import", dir / "flight.kml", dir / "o.txt", "--vertices"});
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    // Each vertex carries its placemark's name as id, so ids repeat. The heights 10 and 20 of the
    // track are dropped.
    EXPECT_EQ(test::ReadFile(dir / "o.txt"), std::string(kHeader) +
                                                 "Flight,113.5,22.5,1,0,0,0\r\n"
                                                 "Flight,113.6,22.6,1,0,0,0\r\n"
                                                 "Log,1,2,1,0,0,0\r\n"
                                                 "Log,3,4,1,0,0,0\r\n");
    // The jobs take the option as import does.
    const auto earth = RunCli({"earth", dir / "flight.kml", dir / "e.txt", "--vertices"});
    EXPECT_EQ(earth.exitStatus, 0) << earth.err;

    // A mixed file: the warning names the option; with it the line's vertices follow.
    test::WriteFile(dir / "mixed.geojson",
                    R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[5,6]}},
{"type":"Feature","properties":{},"geometry":{"type":"MultiLineString","coordinates":[[[1,2],[3,4]],[[7,8]]]}}]})");
    // One point is enough for the import to succeed, so here the line is a warning and not an
    // error.
    const auto mixed = RunCli({"import", dir / "mixed.geojson", dir / "m.txt"});
    ASSERT_EQ(mixed.exitStatus, 0) << mixed.err;
    EXPECT_EQ(mixed.err,
              "warning: skipped features that are not points: 1 line (feature 2); --vertices "
              "takes the vertices of lines as points\n");
    // The MultiLineString has a part of two vertices and a part of one, which gives three lines,
    // all with feature number 2. Point 1 stays as it was.
    ASSERT_EQ(RunCli({"import", dir / "mixed.geojson", dir / "m.txt", "--vertices"}).exitStatus, 0);
    EXPECT_EQ(test::ReadFile(dir / "m.txt"), std::string(kHeader) +
                                                 "1,5,6,1,0,0,0\r\n2,1,2,1,0,0,0\r\n"
                                                 "2,3,4,1,0,0,0\r\n2,7,8,1,0,0,0\r\n");
}

// Reading with --vertices must give the same list as reading without it, or the track's vertices
// would be in the list twice. Choosing the layer "tracks" shows that they can still be taken from
// the track itself.
TEST(SourceFormsTest, AGpxGivesItsTrackVerticesOnceWithVertices) {
    test::TempDir dir;
    test::WriteFile(dir / "phone.gpx", test::kPhoneGpx);
    ASSERT_EQ(RunCli({"import", dir / "phone.gpx", dir / "plain.txt"}).exitStatus, 0);
    const auto read = RunCli({"import", dir / "phone.gpx", dir / "vertices.txt", "--vertices"});
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    EXPECT_EQ(test::ReadFile(dir / "vertices.txt"), test::ReadFile(dir / "plain.txt"));
    ASSERT_EQ(
        RunCli({"import", dir / "phone.gpx", dir / "track.txt", "--vertices", "--layer", "tracks"})
            .exitStatus,
        0);
    EXPECT_EQ(test::ReadFile(dir / "track.txt"),
              std::string(kHeader) + "walk,2,1,1,0,0,0\r\nwalk,4,3,1,0,0,0\r\n");
}

// The first name holds a comma and the third a line break, the two things that would split a line
// of the list. The "B" between them is usable.
constexpr const char* kAddressesGpx = R"(<?xml version="1.0"?>
<gpx version="1.1" creator="t" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="22.4" lon="114.1"><name>1 Main St, Springfield</name></wpt>
<wpt lat="22.5" lon="114.2"><name>B</name></wpt>
<wpt lat="22.6" lon="114.3"><name>Flat 2
3 High St</name></wpt>
</gpx>
)";

// Names 1 and 3 cannot be written, so their ids become the feature numbers 1 and 3, while "B"
// stays. The warning counts both but names just the first, and the import still succeeds.
TEST(SourceFormsTest, AnIdOfTheUsualFieldsThatAListCannotHoldTakesTheFeaturesNumber) {
    test::TempDir dir;
    EXPECT_EQ(ImportWarnings(dir, "addresses.gpx", kAddressesGpx),
              "warning: 2 ids of the field \"name\" hold a comma or a line break, which a point "
              "list cannot: the feature's number stands in (first: Feature 1 of layer "
              "\"waypoints\")\n");
    EXPECT_EQ(test::ReadFile(dir / "o.txt"),
              std::string(kHeader) +
                  "1,114.1,22.4,1,0,0,0\r\nB,114.2,22.5,1,0,0,0\r\n3,114.3,22.6,1,0,0,0\r\n");
    // A field the user named must be taken as it is, or not at all.
    const auto named = RunCli({"import", dir / "addresses.gpx", dir / "n.txt", "--id", "name"});
    EXPECT_EQ(named.exitStatus, 1);
    EXPECT_EQ(
        named.err,
        "Feature 1 of layer \"waypoints\": the id \"1 Main St, Springfield\" holds a comma or "
        "a line break, which a point list cannot\n");
    // The failure comes at the first feature, and no list may be started for it.
    EXPECT_FALSE(fs::exists(dir / "n.txt"));
}

TEST(SourceFormsTest, AGpxPositionThatIsNoNumberFailsNamingTheFeature) {
    // Text that begins like a number is refused too, as "114.2x" shows, and an empty attribute is
    // not read as 0. Numbering is per layer: the bad track point is feature 2 of "track_points".
    const struct {
        const char* waypoints;
        const char* reason;
    } cases[] = {
        {R"(<wpt lat="abc" lon="114.1"/>)",
         "Feature 1 of layer \"waypoints\": the latitude \"abc\" is not a number\n"},
        {R"(<wpt lat="1" lon="2"/><wpt lat="22.5" lon="114.2x"/>)",
         "Feature 2 of layer \"waypoints\": the longitude \"114.2x\" is not a number\n"},
        {R"(<trk><trkseg><trkpt lat="1" lon="2"/><trkpt lat="" lon="2"/></trkseg></trk>)",
         "Feature 2 of layer \"track_points\": the latitude \"\" is not a number\n"},
    };
    for (const auto& bad : cases) {
        test::TempDir dir;
        test::WriteFile(dir / "bad.gpx",
                        std::string(R"(<?xml version="1.0"?><gpx version="1.1" )"
                                    R"(xmlns="http://www.topografix.com/GPX/1/1">)") +
                            bad.waypoints + "</gpx>");
        const auto result = RunCli({"import", dir / "bad.gpx", dir / "o.txt"});
        EXPECT_EQ(result.exitStatus, 1) << bad.waypoints;
        // Compared whole, so nothing else may be printed beside the one reason.
        EXPECT_EQ(result.err, bad.reason);
        EXPECT_EQ(test::FolderListing(dir.Path()), std::set<std::string>{"bad.gpx"});
    }
}

TEST(SourceFormsTest, CoordinatesInOtherFormsAreNamedWithAnExample) {
    // The example quoted comes from the latitude or northing column, although the message lists
    // longitude or easting first: "180000", not "530000". Grid coordinates are plain numbers, so
    // it is the column names that give them away.
    const struct {
        const char* csv;
        std::string reason;  // after the layer list
    } cases[] = {
        {"name,lat,lon\nA,1°14.04′S,5°40.68′W\n",
         "its coordinate columns \"lon\" and \"lat\" are not in decimal degrees (such as "
         "\"1°14.04′S\")"},
        {"lat,lon\n51.5N,0.12W\n",
         "its coordinate columns \"lon\" and \"lat\" are not in decimal degrees (such as "
         "\"51.5N\")"},
        {"name,Easting,Northing\nA,530000,180000\n",
         "its columns \"Easting\" and \"Northing\" hold grid coordinates (such as \"180000\"), not "
         "longitude and latitude in decimal degrees"},
    };
    for (const auto& form : cases) {
        test::TempDir dir;
        test::WriteFile(dir / "c.csv", form.csv);
        const auto result = RunCli({"import", dir / "c.csv", dir / "o.txt"});
        EXPECT_EQ(result.exitStatus, 1) << form.csv;
        EXPECT_EQ(result.err, "No layer with point features in \"" + (dir / "c.csv").string() +
                                  "\": its layers are \"c\"; " + form.reason + "\n");
    }
    // Some rows readable: they are written, the others skipped with the reason.
    test::TempDir dir;
    // Row 1 is readable, so the import succeeds. Row 2 gives two warnings: one says why its
    // geometry is empty, the other counts it as feature 2.
    EXPECT_EQ(ImportWarnings(dir, "part.csv", "lat,lon\n51.5,0.1\n1°14.04′S,5°40.68′W\n"),
              "warning: the rows skipped as empty geometries: its coordinate columns \"lon\" and "
              "\"lat\" are not in decimal degrees (such as \"1°14.04′S\")\n"
              "warning: skipped features that are not points: 1 empty geometry (feature 2)\n");
}

TEST(SourceFormsTest, MessagesNameTheUsersFileNeverAnInternalPath) {
    test::TempDir dir;
    // The length is explicit because the content holds a zero byte, at which the string would
    // otherwise end.
    test::WriteFile(dir / "r.csv", std::string("\x01\x02\xff\xfe\x00garbage", 12));
    // A relative path is used so that the message can be checked to repeat the path as typed and
    // not a resolved one.
    const fs::path shown = fs::relative(dir / "r.csv");
    const auto result = RunCli({"import", shown, dir / "o.txt"});
    EXPECT_EQ(result.exitStatus, 1);
    // GDAL's virtual file systems have paths that start with /vsi, which would mean nothing to a
    // user.
    EXPECT_EQ(result.err.find("/vsi"), std::string::npos) << result.err;
    EXPECT_EQ(result.err, "Cannot open \"" + shown.string() + "\": `" + shown.string() +
                              "' not recognized as a supported file format.\n");
    // Standard input is read from a copy of the program's own, which no message names.
    const auto piped = RunCli({"import", "-", dir / "o.txt"});
    EXPECT_EQ(piped.exitStatus, 1);
    EXPECT_TRUE(piped.err.starts_with("Cannot open \"-\": not recognized")) << piped.err;
}

}  // namespace
}  // namespace tarvelin

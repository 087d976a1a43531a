/*
 * Runs ImportPointList on sources built in memory and checks the point list it writes, the
 * ImportReport it fills and the error it returns. Feature and Collection assemble GeoJSON text.
 * Import puts a source into a fresh temporary folder, runs the import beside it and copies status,
 * report, output and folder listing into an Imported, which the tests compare with what they
 * expect. No state is shared between tests. Expected lists are compared as whole text, except for
 * reprojected coordinates, which get a tolerance. Options pass straight through to the import, so
 * the progress and stop tests act from inside the running call.
 */
#include "geodata/point_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/decimal_value.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::geodata {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHeader = "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n";

// `properties` is pasted between the braces, so it holds the members alone, such as "type":3, and
// an empty string gives an empty object. `geometry` is pasted as a complete JSON value with its
// own braces.
std::string Feature(const std::string& properties, const std::string& geometry) {
    return R"({"type":"Feature","properties":{)" + properties + R"(},"geometry":)" + geometry + "}";
}

// `extra` lands before "features" and must bring its own trailing comma, as the crs member in the
// Web Mercator test does; without it the JSON would not parse. The file name given to Import, not
// anything in here, supplies the layer name that messages quote.
std::string Collection(const std::vector<std::string>& features, const std::string& extra = "") {
    std::string text = R"({"type":"FeatureCollection",)" + extra + R"("features":[)";
    for (std::size_t i = 0; i < features.size(); ++i) {
        text += (i == 0 ? "" : ",") + features[i];
    }
    return text + "]}";
}

// Everything a test looks at is copied in here, because the folder object is local to Import and
// gone once it returns. An empty `points` can mean that no file was written or that an empty one
// was; `listing` tells the two apart.
struct Imported {
    bool ok = false;
    bool stopped = false;
    std::string points;
    ImportReport report;
    std::string error;
    std::set<std::string> listing;  // what the folder holds afterwards
};

// Source and output share one folder, so a listing with just the source name proves that a failed
// run left neither a points.txt nor a temporary file. The report is an out parameter and is handed
// back after a failure or a stop as well, which the stop test relies on.
Imported Import(const std::string& name, const std::string& content,
                const ImportOptions& options = {}) {
    test::TempDir dir;
    const fs::path source = dir / name;
    test::WriteFile(source, content);
    Imported result;
    const Status status = ImportPointList(source, dir / "points.txt", options, result.report);
    result.ok = status.Ok();
    result.stopped = status.WasStopped();
    result.error = status.Message();
    result.listing = test::FolderListing(dir.Path());
    // A failed import leaves no output, and reading it regardless would turn an expected failure
    // into a missing-file problem.
    if (fs::exists(dir / "points.txt")) {
        result.points = test::ReadFile(dir / "points.txt");
    }
    return result;
}

// Two features give three points: the MultiPoint yields one line for each of its positions, and
// both repeat the id and attributes of feature 8. Its 1e-7 has to come out as 0.0000001, since the
// list is written without exponents.
TEST(PointImportTest, FieldsByAnyCaseAndMultiPointsGiveOneLineEach) {
    const Imported result =
        Import("cameras.geojson",
               Collection({
                   Feature(R"("Idx":7,"type":3,"MaxSpeed":60.5,"Dir_Type":"2","Heading":90)",
                           R"({"type":"Point","coordinates":[113.12345,22.54321]})"),
                   Feature(R"("Idx":8,"type":1,"MaxSpeed":0.1,"Dir_Type":"0","Heading":-0.5)",
                           R"({"type":"MultiPoint","coordinates":[[-0.1,51.5],[1e-7,-33.86785]]})"),
               }));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.points, std::string(kHeader) +
                                 "7,113.12345,22.54321,3,60.5,2,90\r\n"
                                 "8,-0.1,51.5,1,0.1,0,-0.5\r\n"
                                 "8,0.0000001,-33.86785,1,0.1,0,-0.5\r\n");
    // Each field was found in both features, so no default was taken and none may be reported.
    EXPECT_TRUE(result.report.defaults.empty());
    EXPECT_EQ(result.report.points, 3u);
}

// The name serves as the id when there is no field closer to one. Feature 1 keeps "A1", while the
// empty name of feature 2 gives way to its feature number, 2. A null speed counts as missing and
// becomes 0, while the 30 of the other feature stays.
TEST(PointImportTest, MissingNullAndEmptyFieldsTakeTheDefaults) {
    const Imported result = Import(
        "plain.geojson",
        Collection({
            Feature(R"("name":"A1","speed":null)", R"({"type":"Point","coordinates":[1,2]})"),
            Feature(R"("name":"","speed":30)", R"({"type":"Point","coordinates":[3,4]})"),
        }));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.points, std::string(kHeader) +
                                 "A1,1,2,1,0,0,0\r\n"
                                 "2,3,4,1,30,0,0\r\n");
    // A default that only some points took carries a count, as with the id and the speed here, 1
    // of 2 each. One that applied to all points stands without a count.
    EXPECT_EQ(
        result.report.defaults,
        (std::vector<std::string>{"id by feature number (1 of 2 points)", "type 1",
                                  "speed 0 (1 of 2 points)", "direction type 0", "direction 0"}));
}

// Spellings that differ only in case are one field, and the choice is made anew for each feature.
// In feature 3 the empty "SPEED" is passed over and "sPeed" gives 80. In feature 4 both spellings
// say 90, so there is nothing to decide; it has no type and takes 1.
TEST(PointImportTest, EverySpellingOfAFieldIsReadPerFeature) {
    const auto at = [](const std::string& properties) {
        return Feature(properties, R"({"type":"Point","coordinates":[1,2]})");
    };
    const Imported result = Import("spellings.geojson", Collection({
                                                            at(R"("speed":60,"TYPE":5)"),
                                                            at(R"("Speed":70,"type":6)"),
                                                            at(R"("SPEED":"","sPeed":80,"Type":7)"),
                                                            at(R"("speed":90,"Speed":90)"),
                                                        }));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.points, std::string(kHeader) +
                                 "1,1,2,5,60,0,0\r\n"
                                 "2,1,2,6,70,0,0\r\n"
                                 "3,1,2,7,80,0,0\r\n"
                                 "4,1,2,1,90,0,0\r\n");

    // Feature 1 has a single spelling and is fine. Feature 2 holds 60 and 70 under two spellings,
    // and as neither can be preferred, the whole import fails with both names and both values in
    // the message.
    const Imported conflict = Import("conflict.geojson", Collection({
                                                             at(R"("speed":60)"),
                                                             at(R"("speed":60,"Speed":70)"),
                                                         }));
    EXPECT_FALSE(conflict.ok);
    EXPECT_EQ(conflict.error,
              "Feature 2 of layer \"conflict\": the fields \"speed\" and \"Speed\" hold \"60\" "
              "and \"70\"");
}

TEST(PointImportTest, EveryPointLayerIsReadUnlessOneIsChosen) {
    const std::string kml = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
<Folder><name>Cameras</name>
  <Placemark><name>1</name><Point><coordinates>1,2</coordinates></Point></Placemark>
</Folder>
<Folder><name>Roads</name>
  <Placemark><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark>
</Folder>
<Folder><name>Radars</name>
  <Placemark><name>2</name><Point><coordinates>3,4</coordinates></Point></Placemark>
  <Placemark><name>3</name><Point><coordinates>5,6</coordinates></Point></Placemark>
</Folder>
</Document></kml>
)";
    // Without a layer option, the points of all point layers follow each other in file order.
    // Roads holds just a line, so it is not among the reported layers, which is why index 1 is
    // Radars.
    const Imported all = Import("folders.kml", kml);
    ASSERT_TRUE(all.ok) << all.error;
    ASSERT_EQ(all.report.layers.size(), 2u);
    EXPECT_EQ(all.report.layers[0].name, "Cameras");
    EXPECT_EQ(all.report.layers[0].points, 1u);
    EXPECT_EQ(all.report.layers[1].name, "Radars");
    EXPECT_EQ(all.report.layers[1].points, 2u);
    EXPECT_EQ(all.points, std::string(kHeader) +
                              "1,1,2,1,0,0,0\r\n"
                              "2,3,4,1,0,0,0\r\n"
                              "3,5,6,1,0,0,0\r\n");

    ImportOptions radars;
    radars.layer = "Radars";
    // The same source with a layer chosen gives the 2 points of Radars instead of all 3.
    const Imported one = Import("folders.kml", kml, radars);
    ASSERT_TRUE(one.ok) << one.error;
    EXPECT_EQ(one.report.points, 2u);
}

TEST(PointImportTest, APointListIsReadAsTheJobsReadIt) {
    struct Case {
        const char* name;
        const char* content;
    };
    // Short and empty lines take the rest from the line before; an eighth field is dropped; an
    // empty last slot keeps its own comma.
    const std::string expected = std::string(kHeader) +
                                 "7,113.5,22.5,3,60,,90\r\n"
                                 "8,114,23,3,60,,90\r\n"
                                 "8,114,23,3,60,,90\r\n"
                                 "9,1,2, 0,5,2,,\r\n";
    const char* const body =
        "7,113.5,22.5,3,60,,90\n"
        "8,114,23\n"
        "\n"
        "9,1,2, 0,5,2,,x\n";
    // The same body is read with no header, with a header of other column names, and under a
    // .geojson name: the content decides that it is a point list, not the extension. Whichever
    // header comes in, the output gets the standard one.
    for (const Case& c :
         std::vector<Case>{{"list.txt", ""},
                           {"list.csv", "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n"},
                           {"list.geojson", "IDX,X,Y,TYPE,SPEED,DirType,Direction\n"}}) {
        const Imported result = Import(c.name, c.content + std::string(body));
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
        EXPECT_TRUE(result.report.pointList);
        EXPECT_EQ(result.points, expected) << c.name;
        EXPECT_EQ(result.report.points, 4u);
    }
    // A point list has no layers, so asking for one is an error rather than an option silently
    // ignored.
    ImportOptions layer;
    layer.layer = "x";
    const Imported refused = Import("list.txt", body, layer);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("is not a GIS file"), std::string::npos) << refused.error;
}

// Percentages are rounded down: feature 1 of 8 is 12.5 and reported as 12, feature 3 is 37.5 and
// reported as 37. The last feature brings exactly 100.
TEST(PointImportTest, ProgressCountsTheFeaturesRead) {
    std::vector<std::string> features;
    for (int i = 0; i < 8; ++i) {
        features.push_back(Feature("", R"({"type":"Point","coordinates":[1,2]})"));
    }
    std::vector<int> seen;
    ImportOptions options;
    options.progress = [&seen](int percent) { seen.push_back(percent); };
    ASSERT_TRUE(Import("eight.geojson", Collection(features), options).ok);
    EXPECT_EQ(seen, (std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100}));
}

// CSV and GPX layers cannot count their features without reading them all: progress follows
// the file instead, rising steadily over each layer read.
TEST(PointImportTest, ProgressFollowsTheFileWhereCountingMeansReading) {
    std::string csv = "name,lon,lat\n";
    std::string waypoints;
    std::string track;
    for (int i = 0; i < 20000; ++i) {
        const std::string lon = std::to_string(100 + i % 50);
        csv += "p" + std::to_string(i) + "," + lon + ",22.5\n";
        waypoints += R"(<wpt lat="22.5" lon=")" + lon + R"("><name>w</name></wpt>)";
        track += R"(<trkpt lat="22.5" lon=")" + lon + R"("/>)";
    }
    const std::string gpx = R"(<?xml version="1.0"?><gpx version="1.1" creator="t">)" + waypoints +
                            "<trk><trkseg>" + track + "</trkseg></trk></gpx>";
    // The GPX holds 20000 waypoints and 20000 track points in two layers, hence 40000, and
    // progress must keep rising when reading moves from one layer to the next.
    for (const auto& [name, content, points] :
         {std::tuple{"list.csv", csv, 20000u}, std::tuple{"walk.gpx", gpx, 40000u}}) {
        std::vector<int> seen;
        ImportOptions options;
        options.progress = [&seen](int percent) { seen.push_back(percent); };
        const Imported result = Import(name, content, options);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.report.points, points);
        // Together these bounds rule out progress that comes as one jump at the end, starts late,
        // falls back or never arrives at 100. Equal neighbours would pass, as sorted allows
        // repeats.
        ASSERT_GT(seen.size(), 10u) << name;
        EXPECT_TRUE(std::ranges::is_sorted(seen)) << name;
        EXPECT_LT(seen.front(), 20) << name;
        EXPECT_EQ(seen.back(), 100) << name;
    }
}

// A stop raised part-way (here at a tenth of the features) ends the import at the next
// feature: nothing is written, and no error is made of it.
TEST(PointImportTest, StopsMidWayWritingNothing) {
    std::vector<std::string> features;
    for (int i = 0; i < 2000; ++i) {
        features.push_back(Feature("", R"({"type":"Point","coordinates":[113.5,22.5]})"));
    }
    std::atomic<bool> stop{false};
    int last = -1;
    ImportOptions options;
    options.stop = &stop;
    // The flag is raised from inside the progress call, while the import is running. It is atomic
    // because the import reads it through the pointer in the options. With 2000 features, 10
    // percent is reached at about feature 200.
    options.progress = [&](int percent) {
        last = percent;
        stop = percent >= 10;
    };
    const Imported result = Import("many.geojson", Collection(features), options);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.error, "");
    // No progress may be reported after the one that raised the flag, or `last` would have moved
    // past 10.
    EXPECT_EQ(last, 10);
    // Stopping at 10 percent leaves about 200 points read; 300 allows some slack but fails if the
    // import runs on.
    EXPECT_LT(result.report.points, 300u);
    EXPECT_EQ(result.listing, (std::set<std::string>{"many.geojson"}));
}

// The point is third in the file, so its id is 3; the GeoJSON "id" of 12 is not used. A null
// geometry is counted as empty, and the skipped features are listed by the same numbering: 1, 2
// and 4.
TEST(PointImportTest, OtherGeometriesAreSkippedCountedAndNamed) {
    const Imported result = Import(
        "mixed.geojson",
        Collection({
            R"({"type":"Feature","id":10,"properties":{},"geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}})",
            R"({"type":"Feature","id":11,"properties":{},"geometry":null})",
            R"({"type":"Feature","id":12,"properties":{},"geometry":{"type":"Point","coordinates":[5,6]}})",
            R"({"type":"Feature","id":13,"properties":{},"geometry":{"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,0]]]}})",
        }));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.points, std::string(kHeader) + "3,5,6,1,0,0,0\r\n");
    EXPECT_EQ(DescribeSkipped(result.report.skipped),
              "1 line, 1 polygon, 1 empty geometry (features 1, 2, 4); --vertices takes the "
              "vertices of lines as points");
}

// Fields are set by their PointField index. "VMAX" finds the column vmax whatever its case and
// wins over the column speed, which would otherwise match: row a gives 60, not 1. The filter drops
// row b, and row c checks that long decimals survive unrounded.
TEST(PointImportTest, OptionsNameFieldsLayerAndFilter) {
    ImportOptions options;
    options.fields[static_cast<std::size_t>(PointField::kSpeed)] = "VMAX";
    options.fields[static_cast<std::size_t>(PointField::kId)] = "ref";
    options.where = "ref <> 'b'";
    const Imported result = Import("limits.csv",
                                   "ref,lat,lon,vmax,speed\n"
                                   "a,22.5,113.25,60,1\n"
                                   "b,22.6,113.5,40,2\n"
                                   "c,-1.000000000000001,-179.99999999999997,80,3\n",
                                   options);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.points, std::string(kHeader) +
                                 "a,113.25,22.5,1,60,0,0\r\n"
                                 "c,-179.99999999999997,-1.000000000000001,1,80,0,0\r\n");
}

// The crs member goes in through `extra` and must be honoured, otherwise metres would be written
// as degrees.
TEST(PointImportTest, WebMercatorIsTurnedIntoLongitudeAndLatitude) {
    // EPSG:3857 of the points (0, 0), (180, 0), (-90, 45) and (113.12345, 22.54321).
    const Imported result = Import(
        "mercator.geojson",
        Collection(
            {Feature("", R"({"type":"Point","coordinates":[0,0]})"),
             Feature("", R"({"type":"Point","coordinates":[20037508.342789244,0]})"),
             Feature("",
                     R"({"type":"Point","coordinates":[-10018754.171394622,5621521.486192066]})"),
             Feature("",
                     R"({"type":"Point","coordinates":[12592844.850778343,2576870.2922062827]})")},
            R"("crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::3857"}},)"));
    ASSERT_TRUE(result.ok) << result.error;
    const std::vector<std::pair<double, double>> expected = {
        {0, 0}, {180, 0}, {-90, 45}, {113.12345, 22.54321}};
    std::vector<std::pair<double, double>> found;
    // Starts behind the header line. Each pass takes one line, from which X follows the first
    // comma and Y the second.
    std::size_t start = result.points.find('\n') + 1;
    while (start < result.points.size()) {
        const std::size_t end = result.points.find('\n', start);
        const std::string line = result.points.substr(start, end - start);
        const std::size_t first = line.find(',');
        const std::size_t second = line.find(',', first + 1);
        // The rest of the line is passed, not just the one field, so the value read is the number
        // that the text starts with.
        found.emplace_back(DecimalValue(line.substr(first + 1)),
                           DecimalValue(line.substr(second + 1)));
        start = end + 1;
    }
    // Must be an assertion that ends the test, since the loop below indexes `found` by the size of
    // `expected`.
    ASSERT_EQ(found.size(), expected.size()) << result.points;
    // Projection arithmetic leaves rounding noise in the last digits, so these are compared to
    // within 1e-9 degrees and not as text.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(found[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(found[i].second, expected[i].second, 1e-9) << i;
    }
}

struct BadInput {
    const char* name;
    std::string content;
    ImportOptions options;
    const char* reason;  // part of the error
};

TEST(PointImportTest, BadInputsFailWithTheReasonAndWriteNothing) {
    const std::string point = Feature(R"("note":"x")", R"({"type":"Point","coordinates":[1,2]})");
    ImportOptions missingField;
    missingField.fields[static_cast<std::size_t>(PointField::kType)] = "kind";
    ImportOptions missingLayer;
    missingLayer.layer = "cameras";
    ImportOptions badFilter;
    badFilter.where = "no_such_field = 3";
    ImportOptions namedId;
    namedId.fields[static_cast<std::size_t>(PointField::kId)] = "ref";
    // Binary contents are built with an explicit length, because a zero byte would otherwise end
    // the string early. The id with a comma fails here because "ref" was named by the caller; a
    // type is refused even with no options set. An "idx" of "IDX" is valid text, but its line
    // would be taken for a header when the list is read again.
    const std::vector<BadInput> cases = {
        {"random.gpx",
         std::string("\x8f\x01<gp\xff", 6) + std::string(200, '\x13'),
         {},
         "not recognized as a file of a format that is read"},
        {"random.geojson", "{\"type\":\"FeatureCollection\",\"features\":[{\x01\x02", {}, "Cannot"},
        {"random.kml", std::string("\x00\x01\x02PK not kml", 14), {}, "Cannot open"},
        {"empty.geojson", "", {}, "not recognized"},
        {"polygons.geojson",
         Collection(
             {Feature("", R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,0]]]})")}),
         {},
         "No layer with point features"},
        {"points.geojson", Collection({point}), missingField,
         "No field \"kind\" in layer \"points\": its fields are \"note\""},
        {"points.geojson", Collection({point}), missingLayer, "No layer \"cameras\""},
        {"points.geojson", Collection({point}), badFilter, "--where \"no_such_field = 3\": "},
        {"comma.geojson",
         Collection({Feature(R"("ref":"7,8")", R"({"type":"Point","coordinates":[1,2]})")}),
         namedId, "Feature 1 of layer \"comma\": the id \"7,8\" holds a comma or a line break"},
        {"break.geojson",
         Collection({Feature(R"("type":"3\r\n")", R"({"type":"Point","coordinates":[1,2]})")}),
         {},
         "the type \"3\\x0d\\x0a\" holds a comma or a line break"},
        {"header.geojson",
         Collection({Feature(R"("idx":"IDX")", R"({"type":"Point","coordinates":[1,2]})")}),
         {},
         "would make the line a header line"},
    };
    for (const BadInput& bad : cases) {
        const Imported result = Import(bad.name, bad.content, bad.options);
        EXPECT_FALSE(result.ok) << bad.name;
        EXPECT_NE(result.error.find(bad.reason), std::string::npos)
            << bad.name << ": " << result.error;
        // Only the source may remain, also where the error shows up after the file was opened and
        // a feature read.
        EXPECT_EQ(result.listing, std::set<std::string>{bad.name}) << bad.name;
    }
}

}  // namespace
}  // namespace tarvelin::geodata

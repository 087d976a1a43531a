// What a source holds, through the built tool: coordinates a point list cannot take, columns
// that leave the position unclear, the CRS a CSV's side files claim, and files a reader would
// leave beside the source.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::RunCli;

constexpr const char* kHeader = "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n";

// Both arguments are pasted in raw, so a test can pass values that strict JSON has no form for,
// such as Infinity. The feature carries the id 4, yet the list shows 1, its feature number.
std::string PointCollection(const std::string& coordinates, const std::string& properties = "") {
    return R"({"type":"FeatureCollection","features":[{"type":"Feature","id":4,"properties":{)" +
           properties + R"(},"geometry":{"type":"Point","coordinates":[)" + coordinates + "]}}]}";
}

// Exponents are spelled out: 1e-05 becomes 0.00001 and the speed 1e-7 becomes 0.0000001, while the
// long latitude keeps all its digits. Running check on the result shows that the tool accepts its
// own output.
TEST(SourceContentTest, CoordinatesAreWrittenAsPlainDecimals) {
    test::TempDir dir;
    test::WriteFile(dir / "small.geojson",
                    PointCollection("1e-05,-0.000009999999999999999", R"("speed":1e-7)"));
    const auto result = RunCli({"import", dir / "small.geojson", dir / "o.txt"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(test::ReadFile(dir / "o.txt"),
              std::string(kHeader) + "1,0.00001,-0.000009999999999999999,1,0.0000001,0,0\r\n");
    const auto checked = RunCli({"check", dir / "o.txt"});
    EXPECT_EQ(checked.exitStatus, 0) << checked.out;
}

// The first waypoint is fixed and valid, at longitude 2 and latitude 1, and the arguments shape
// the second. A message about them must therefore name feature 2, and a failure comes after a good
// point was already read.
std::string Waypoint(const std::string& lat, const std::string& lon) {
    return R"(<?xml version="1.0"?><gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">)"
           R"(<wpt lat="1" lon="2"/><wpt lat=")" +
           lat + R"(" lon=")" + lon + R"("/></gpx>)";
}

TEST(SourceContentTest, PositionsAndNumbersThatAreNotFiniteOrNoLonLatFail) {
    // Messages give longitude first, the order of the list, although GPX names latitude first: lat
    // 90.5 with lon 10 is reported as 10, 90.5. The last case has a valid position and fails on
    // its speed alone.
    const struct {
        const char* name;
        std::string content;
        const char* reason;
    } cases[] = {
        {"inf.gpx", Waypoint("1", "-inf"),
         "Feature 2 of layer \"waypoints\": the position -inf, 1"},
        {"huge.gpx", Waypoint("1", "1e308"), "the position 1e+308, 1 is no WGS 84"},
        {"lat.gpx", Waypoint("90.5", "10"), "the position 10, 90.5 is no WGS 84"},
        // GDAL finds a point layer in it, but reads no feature from it.
        {"broken.gml",
         "<?xml version=\"1.0\"?><ogr:FeatureCollection xmlns:ogr=\"http://ogr.maptools.org/\" "
         "xmlns:gml=\"http://www.opengis.net/gml\"><gml:featureMember><ogr:p fid=\"p.0\">"
         "<ogr:geometryProperty><gml:Point><gml:coordinates>113.5,22.5</gml:coordinates>"
         "</gml:Point></ogr:geometryProperty></ogr:p></gml:featureMember>"
         "</ogr:Featur%Collection>",
         "Layer \"p\" of \""},
        {"speed.geojson", PointCollection("1,2", R"("speed":Infinity)"),
         "Feature 1 of layer \"speed\": the speed inf is not a finite number"},
    };
    for (const auto& bad : cases) {
        test::TempDir dir;
        test::WriteFile(dir / bad.name, bad.content);
        const auto result = RunCli({"import", dir / bad.name, dir / "o.txt"});
        EXPECT_EQ(result.exitStatus, 1) << bad.name;
        EXPECT_NE(result.err.find(bad.reason), std::string::npos) << bad.name << ": " << result.err;
        // In the GPX cases a good point precedes the bad one, so this also shows that no partial
        // list is left behind.
        EXPECT_EQ(test::FolderListing(dir.Path()), std::set<std::string>{bad.name});
    }
}

// GDAL reads a NaN position as an empty point: skipped and counted, never written.
TEST(SourceContentTest, ANanPositionIsAnEmptyPoint) {
    test::TempDir dir;
    test::WriteFile(dir / "nan.gpx", Waypoint("nan", "1"));
    const auto result = RunCli({"import", dir / "nan.gpx", dir / "o.txt"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // A skipped feature is a warning on the error stream, and the exit status stays 0.
    EXPECT_EQ(result.err,
              "warning: skipped features that are not points: 1 empty geometry "
              "(feature 2)\n");
    // The remaining waypoint has lat 1 and lon 2, so its line reads id 1, X 2, Y 1.
    EXPECT_EQ(test::ReadFile(dir / "o.txt"), std::string(kHeader) + "1,2,1,1,0,0,0\r\n");
}

TEST(SourceContentTest, ACsvWithARepeatedCoordinateColumnIsRefused) {
    test::TempDir dir;
    test::WriteFile(dir / "n.csv", "lat,lat,lon\n1,2,3\n");
    test::WriteFile(dir / "points.txt", "1,113.5,22.5,1,0,0,0\n");
    // The column name appears in capitals although the file spells it "lat". Both commands below
    // are held to this one text, so import and the base map of map must refuse the file in the
    // same way.
    const std::string reason =
        "Cannot open \"" + (dir / "n.csv").string() +
        "\": 2 columns are named \"LAT\": which one holds the coordinate is unclear\n";
    const auto imported = RunCli({"import", dir / "n.csv", dir / "o.txt"});
    EXPECT_EQ(imported.exitStatus, 1);
    EXPECT_EQ(imported.err, reason);
    const auto mapped =
        RunCli({"map", dir / "points.txt", dir / "m.png", "--basemap", dir / "n.csv"});
    EXPECT_EQ(mapped.exitStatus, 1);
    EXPECT_EQ(mapped.err, reason);
    // Neither o.txt nor m.png may appear, so the base map has to be refused before an image is
    // written.
    EXPECT_EQ(test::FolderListing(dir.Path()), (std::set<std::string>{"n.csv", "points.txt"}));
}

// A projection in metres. Applied to a position in degrees it would do silent damage: 113.5 read
// as metres is about 0.001 degrees of longitude.
constexpr const char* kMercatorPrj =
    R"(PROJCS["WGS 84 / Pseudo-Mercator",GEOGCS["WGS 84",DATUM["WGS_1984",SPHEROID["WGS 84",6378137,298.257223563]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]],PROJECTION["Mercator_1SP"],PARAMETER["central_meridian",0],PARAMETER["scale_factor",1],PARAMETER["false_easting",0],PARAMETER["false_northing",0],UNIT["metre",1],AXIS["Easting",EAST],AXIS["Northing",NORTH],EXTENSION["PROJ4","+proj=merc +a=6378137 +b=6378137 +lat_ts=0 +lon_0=0 +x_0=0 +y_0=0 +k=1 +units=m +nadgrids=@null +wktext +no_defs"]])";

// The report names the CRS; a .prj beside a CSV counts only for X/Y columns.
TEST(SourceContentTest, TheReportNamesTheCrsAndAPrjCannotTurnDegreesIntoMetres) {
    // In the first case the columns are named for degrees, so the .prj loses and the report says
    // so. In the third, X and Y say nothing about units and the .prj counts, which turns
    // -10018754.17 metres into -90 degrees. Without a .prj, the same X and Y columns are taken as
    // degrees.
    const struct {
        const char* header;
        const char* row;
        bool prj;
        const char* line;
        const char* crs;
    } cases[] = {
        {"name,lon,lat", "7,113.5,22.5", true, "7,113.5,22.5,1,0,0,0",
         "WGS 84 (EPSG:4326), as the columns are named LON and LAT; the .prj beside the file "
         "is not used"},
        {"name,longitude,latitude", "7,113.5,22.5", false, "7,113.5,22.5,1,0,0,0",
         "WGS 84 (EPSG:4326), as the columns are named LONGITUDE and LATITUDE"},
        {"name,x,y", "7,-10018754.171394622,0", true, "7,-90,0,1,0,0,0",
         "WGS 84 / Pseudo-Mercator (EPSG:3857)"},
        {"name,x,y", "7,113.5,22.5", false, "7,113.5,22.5,1,0,0,0",
         "none given: taken as WGS 84 longitude and latitude"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        test::WriteFile(dir / "p.csv", std::string(c.header) + "\n" + c.row + "\n");
        if (c.prj) {
            // The side file has to share the base name of p.csv to belong to it.
            test::WriteFile(dir / "p.prj", kMercatorPrj);
        }
        const auto result = RunCli({"import", dir / "p.csv", dir / "o.txt"});
        ASSERT_EQ(result.exitStatus, 0) << c.header << ": " << result.err;
        EXPECT_EQ(test::ReadFile(dir / "o.txt"), std::string(kHeader) + c.line + "\r\n")
            << c.header;
        // The line breaks on both sides make this a match of the entire line. Without the closing
        // one, the second case would also pass if the note about an unused .prj followed.
        EXPECT_NE(result.out.find(std::string("\ncrs: ") + c.crs + "\n"), std::string::npos)
            << c.header << ": " << result.out;
    }
}

// Each format the export writes, imported again from a folder GDAL could write to: the folder
// keeps exactly its files, unchanged.
TEST(SourceContentTest, ImportWritesNothingBesideTheSource) {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt", "1,113.5,22.5,1,0,0,0\n2,-0.1,51.5,1,0,0,0\n");
    // An empty format leaves --format off the command line, so the export has to settle it without
    // that option.
    for (const auto& [out, format] :
         std::vector<std::pair<std::string, std::string>>{{"p.gpkg", ""},
                                                          {"p.shp", ""},
                                                          {"p.gml", "GML"},
                                                          {"p.kml", ""},
                                                          {"p.gpx", ""},
                                                          {"p.geojson", ""},
                                                          {"p.csv", ""},
                                                          {"p.fgb", "FlatGeobuf"}}) {
        // Holds just what the export wrote. The list and o.txt live in `dir`, so the import's own
        // output cannot disturb the comparison.
        test::TempDir folder;
        std::vector<std::string> args = {"export", dir / "points.txt", folder / out};
        if (!format.empty()) {
            args.insert(args.end(), {"--format", format});
        }
        const auto exported = RunCli(args);
        ASSERT_EQ(exported.exitStatus, 0) << out << ": " << exported.err;
        // Names and contents are both recorded, so the comparison catches a side file that was
        // added or removed as well as a source changed in place. A shapefile is several files, and
        // all of them are covered.
        std::map<std::string, std::string> before;
        for (const std::string& name : test::FolderListing(folder.Path())) {
            before[name] = test::ReadFile(folder / name);
        }
        // From the second round on, o.txt exists already and is replaced.
        const auto imported = RunCli({"import", folder / out, dir / "o.txt"});
        EXPECT_EQ(imported.exitStatus, 0) << out << ": " << imported.err;
        std::map<std::string, std::string> after;
        for (const std::string& name : test::FolderListing(folder.Path())) {
            after[name] = test::ReadFile(folder / name);
        }
        EXPECT_TRUE(after == before) << out;
    }
}

}  // namespace
}  // namespace tarvelin

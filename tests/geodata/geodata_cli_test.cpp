#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/geodata/gis_fixtures.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::RunCli;

TEST(ImportCommandTest, GpxWaypointsAndTrackPointsBecomeAPointList) {
    test::TempDir dir;
    test::WriteFile(dir / "phone.gpx", test::kPhoneGpx);
    const auto result = RunCli({"import", dir / "phone.gpx", dir / "points.txt"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The waypoints bring their names 17 and 18 as ids. The track points have none and are
    // numbered by their place across both layers, so the first of them is 3, not 1.
    EXPECT_EQ(result.out,
              "defaults: id by feature number (2 of 4 points), type 1, speed 0, direction type 0, "
              "direction 0\n"
              "crs: WGS 84 (EPSG:4326)\n"
              "4 points from layers \"waypoints\" (2), \"track_points\" (2) written to " +
                  (dir / "points.txt").string() + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::ReadFile(dir / "points.txt"),
              "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n"
              "17,113.12345,22.54321,1,0,0,0\r\n"
              "18,151.2093,-33.86785,1,0,0,0\r\n"
              "3,2,1,1,0,0,0\r\n"
              "4,4,3,1,0,0,0\r\n");
    // The second import goes to the same path, so it also has to replace a list that already
    // exists.
    const auto waypoints =
        RunCli({"import", dir / "phone.gpx", dir / "points.txt", "--layer", "waypoints"});
    // The comparison starts at "crs:" because the defaults line before it depends on which points
    // were chosen.
    EXPECT_EQ(waypoints.out.substr(waypoints.out.find("crs:")),
              "crs: WGS 84 (EPSG:4326)\n2 points from layer \"waypoints\" written to " +
                  (dir / "points.txt").string() + "\n");
}

TEST(ImportCommandTest, APointListsReportNamesNoCrs) {
    test::TempDir dir;
    test::WriteFile(dir / "list.txt", "IDX,LAT,LON\n1,30.5,120.1,40,90,1\n");
    const auto result = RunCli({"import", dir / "list.txt", dir / "points.txt"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "defaults: none\n1 point from point list \"" +
                              (dir / "list.txt").string() + "\" written to " +
                              (dir / "points.txt").string() + "\n");
}

TEST(ImportCommandTest, SkippedGeometriesAreAWarning) {
    test::TempDir dir;
    test::WriteFile(dir / "tracks.gpx", test::kPhoneGpx);
    const auto result =
        RunCli({"import", dir / "tracks.gpx", dir / "points.txt", "--layer", "tracks"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "Layer \"tracks\" of \"" + (dir / "tracks.gpx").string() +
                              "\" has no point features (1 line (feature 1); --vertices takes the "
                              "vertices of lines as points)\n");
    EXPECT_EQ(test::FolderListing(dir.Path()), std::set<std::string>{"tracks.gpx"});
}

TEST(ImportCommandTest, FailuresKeepThePreviousListAndUsageIsStatusTwo) {
    test::TempDir dir;
    // The JSON breaks off inside the feature array, so the file exists and opens but cannot be
    // parsed to its end.
    test::WriteFile(dir / "bad.geojson", "{\"type\": \"FeatureCollection\", \"features\": [");
    test::WriteFile(dir / "points.txt", "previous");
    const auto bad = RunCli({"import", dir / "bad.geojson", dir / "points.txt"});
    EXPECT_EQ(bad.exitStatus, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find((dir / "bad.geojson").string()), std::string::npos) << bad.err;
    // A failed import must leave the earlier output byte for byte, and the folder listing below
    // shows that no partial file stays beside it.
    EXPECT_EQ(test::ReadFile(dir / "points.txt"), "previous");
    EXPECT_EQ(test::FolderListing(dir.Path()),
              (std::set<std::string>{"bad.geojson", "points.txt"}));

    EXPECT_EQ(RunCli({"import", dir / "bad.geojson"}).exitStatus, 2);
    // Neither "a" nor "b" is created here, so status 2 rather than 1 shows that the unknown option
    // is refused before the source is looked at.
    EXPECT_EQ(RunCli({"import", "a", "b", "--colour", "red"}).exitStatus, 2);
}

// The package of a point list, through the tool's own staging store, with a fixed date; each
// package in a folder of its own, as its companion takes a fixed name.
std::string PackageOf(const fs::path& points, const fs::path& folder) {
    fs::create_directory(folder);
    const auto made = RunCli({"init-db", folder / "GpsData.mdb"});
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a string. After a failure the helper carries on, and its result should not be relied
    // on.
    EXPECT_EQ(made.exitStatus, 0) << made.err;
    const auto packaged = RunCli({"package", points, folder / "dog.bin", "--date", "20240229",
                                  "--db", folder / "GpsData.mdb"});
    EXPECT_EQ(packaged.exitStatus, 0) << packaged.err;
    // Both files are joined so that one comparison covers the package and its companion.
    return test::ReadFile(folder / "dog.bin") + test::ReadFile(folder / "GpsData16Bit.bin");
}

const std::vector<std::string> kRoundTripFormats = {"geojson", "gpkg", "csv", "kml",
                                                    "gpx",     "shp",  "fgb"};

// Exports `points` to a file of each extension, imports that, and expects the list the jobs
// read back line for line (as an import of the list itself writes it, or `back` where given)
// and the same package.
void ExpectRoundTrips(const std::string& points, const std::vector<std::string>& extensions,
                      const std::string& back = "") {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt", points);
    const auto listed = RunCli({"import", dir / "points.txt", dir / "list.txt"});
    ASSERT_EQ(listed.exitStatus, 0) << listed.err;
    const std::string list = back.empty() ? test::ReadFile(dir / "list.txt") : back;
    const std::string original = PackageOf(dir / "points.txt", dir / "original");
    EXPECT_GE(original.size(), 2048u);
    for (const std::string& extension : extensions) {
        SCOPED_TRACE(extension);
        const fs::path file = dir / ("points." + extension);
        const auto exported = RunCli({"export", dir / "points.txt", file});
        ASSERT_EQ(exported.exitStatus, 0) << exported.err;
        const fs::path imports = dir / ("back-" + extension + ".txt");
        const auto imported = RunCli({"import", file, imports});
        ASSERT_EQ(imported.exitStatus, 0) << imported.err;
        EXPECT_EQ(test::ReadFile(imports), list);
        EXPECT_TRUE(PackageOf(imports, dir / ("back-" + extension)) == original)
            << "packages differ";
    }
}

// Values a reader would trim, round, retype or take as missing; geographic formats hold the
// longitude beyond 180 only wrapped, and give it back from its text.
const char* const kHostileList =
    "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n"
    "7,113.12345,22.54321,3,60,,90\r\n"  // an empty mode: one row, not nine
    "8,113.5,22.5, 3 ,60, 2,90\r\n"
    "9,-74.73885999999999,40.00001, 0,9.999999999999999, 0,89.99999999999999\r\n"
    "-7,-0.12755,-33.86785,3,65,2,359.9\r\n"  // a product just below a unit
    "2147483648,335.54432,83.88608,256,2600,0,70000\r\n"
    "0,-167.77216,-83.88608,-1,5,1,-200\r\n"
    "13,1e2,-1.5e1,007,0.5,00,180\r\n"
    "14,151.2093,-33.86784,3\r\n"  // the rest from the line before
    "\r\n"                         // the point before, again
    "\"q\", 1.5 ,\t2.5,\"\",x,+2,\r\n"
    "15,-0,0.00001,,,2,,extra\r\n"  // empty fields, the last one through an eighth
    "16,0.000009999999999999999,-0.000009999999999999999,1,60,1,0\r\n"
    "12,113.123456789012,22.000000000000004,255,255.99,2,179.5\r\n"
    "17,113.1,22.5,[3],{},[2],[ ]\r\n";  // texts a writer could take for JSON

// Texts that all look like numbers, which a reader guessing types would take as numbers.
const char* const kNumbersOnlyList =
    "1,2,3,04,5,00,7\n"
    "2,2.50,3,4,5e1,1,8.0\n";

// Carriage returns are data in a point list, even before a CR LF; the one at the very end
// belongs to the last line. CSV, KML and GPX refuse them at export.
const char* const kCarriageReturnList =
    "2,113.5,22.5,a\rb,\r60,2,90\r\r\n"
    "1,113,22,3,60,1,9\r";

TEST(RoundTripTest, AHostileListComesBackInEveryFormat) {
    ExpectRoundTrips(kHostileList, kRoundTripFormats);
    ExpectRoundTrips(kNumbersOnlyList, kRoundTripFormats);
    ExpectRoundTrips(kCarriageReturnList, {"geojson", "gpkg", "shp", "fgb"});
    // A coordinate's text that is more than its number is stored, but only a number is taken
    // back from a file: the rest, whoever wrote it, could be anything.
    ExpectRoundTrips("1,2.18;rm -rf,51.5junk,1,0,0,0\r\n2,1e2x,-0.5 ,1,0,0,0\r\n",
                     kRoundTripFormats,
                     "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n"
                     "1,2.18,51.5,1,0,0,0\r\n2,100,-0.5 ,1,0,0,0\r\n");
}

// A CSV holds any longitude; its X column keeps the whole exponent (GDAL's writer cut the zeros
// that end one: 1.5e20 as "1.5E+2", which imported as 150).
TEST(RoundTripTest, FarLongitudesKeepTheirExponentInCsv) {
    ExpectRoundTrips("1,1.5e20,-1e-5,1,0,0,0\r\n2,-1.2e200,0.5,1,0,0,0\r\n", {"csv"});
    test::TempDir dir;
    test::WriteFile(dir / "points.txt", "1,1.5e20,-1e-5,1,0,0,0\r\n");
    ASSERT_EQ(RunCli({"export", dir / "points.txt", dir / "points.csv"}).exitStatus, 0);
    EXPECT_EQ(test::ReadFile(dir / "points.csv"),
              "X,Y,idx,lon_text,lat_text,type,speed,dirtype,direction\n"
              "1.5E+20,-0.00001,\"1\",\"1.5e20\",\"-1e-5\",\"1\",\"0\",\"0\",\"0\"\n");
}

// Texts of the characters XML and CSV treat specially, and numbers of every length, through the
// program's own writers and back.
TEST(RoundTripTest, RandomTextsComeBackFromTheTextFormats) {
    std::mt19937 random(20240307);
    const std::vector<std::string> pieces = {"0",  "1", "9", ".",  "+",      "-",       "e", "E",
                                             " ",  "a", "<", ">",  "&",      "\"",      "'", ";",
                                             "\t", "[", "{", "00", "1e+400", "\xC3\xA9"};
    const auto text = [&] {
        std::string made;
        for (std::size_t n = random() % 7; n > 0; --n) {
            made += pieces[random() % pieces.size()];
        }
        return made;
    };
    std::string points;
    for (int point = 0; point < 300; ++point) {
        points += text() + "," + std::to_string(random() % 72000 / 100.0 - 360) + "," +
                  std::to_string(random() % 18000 / 100.0 - 90) + "," + text() + "," + text() +
                  "," + text() + "," + text() + "\r\n";
    }
    ExpectRoundTrips(points, {"csv", "kml", "gpx"});
}

TEST(ImportCommandTest, StoredCoordinateTextsAreTakenOnlyWhenTheyAreNumbers) {
    test::TempDir dir;
    test::WriteFile(dir / "min.csv",
                    "lon,lat,lat_text,lon_text\n2.18,51.5,51.5junk,2.18;rm -rf\n"
                    "1e2,-0.5,\"-5e-1 \",1e2\n167.5,-0.5,-5e400,167.5\n");
    const auto imported = RunCli({"import", dir / "min.csv", dir / "points.txt"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    EXPECT_EQ(test::ReadFile(dir / "points.txt"),
              "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n"
              "1,2.18,51.5,1,0,0,0\r\n2,1e2,-5e-1 ,1,0,0,0\r\n3,167.5,-0.5,1,0,0,0\r\n");
}

TEST(ImportCommandTest, EveryFormatNumbersItsFeaturesFromOne) {
    test::TempDir dir;
    // The second point's type, taken as its id, would make a header line.
    test::WriteFile(dir / "points.txt", "1,113.5,22.5,3,60,1,90\r\n2,113.6,22.6,IDX,60,1,90\r\n");
    for (const std::string& extension : kRoundTripFormats) {
        SCOPED_TRACE(extension);
        const fs::path file = dir / ("points." + extension);
        ASSERT_EQ(RunCli({"export", dir / "points.txt", file}).exitStatus, 0);
        const auto imported = RunCli({"import", file, dir / "back.txt", "--id", "type"});
        EXPECT_EQ(imported.exitStatus, 1);
        EXPECT_TRUE(imported.err.starts_with("Feature 2 of layer \"")) << imported.err;
    }
}

// Refused before anything is placed, with what the text holds and the format that cannot.
TEST(RoundTripTest, TextsAFormatCannotGiveBackAreRefusedWithTheReason) {
    test::TempDir dir;
    test::WriteFile(dir / "cr.txt", kCarriageReturnList);
    test::WriteFile(dir / "nul.txt", std::string("1,113,22,3\0,60,1,9\n", 19));
    const auto said = [&dir](const char* source, const std::string& reason) {
        return "The type text of line 1 of \"" + (dir / source).string() + "\" " + reason + "\n";
    };
    const struct {
        const char* source;
        const char* out;
        std::string reason;
    } cases[] = {
        {"cr.txt", "out.csv", "holds a carriage return, which CSV reads back as a line break"},
        {"cr.txt", "out.kml", "holds a control character, which XML cannot"},
        {"nul.txt", "out.geojson", "holds a NUL byte, which GeoJSON cannot"},
        {"nul.txt", "out.gpx", "holds a NUL byte, which GPX cannot"},
    };
    for (const auto& [source, out, reason] : cases) {
        SCOPED_TRACE(out);
        const auto refused = RunCli({"export", dir / source, dir / out});
        EXPECT_EQ(refused.exitStatus, 1);
        EXPECT_EQ(refused.err, said(source, reason));
        EXPECT_FALSE(fs::exists(dir / out));
    }
    // What a point list cannot hold is quoted as check quotes it.
    test::WriteFile(dir / "break.geojson",
                    R"({"type": "FeatureCollection", "features": [{"type": "Feature",
"geometry": {"type": "Point", "coordinates": [1, 2]}, "properties": {"type": "3\r\n"}}]})");
    const auto broken = RunCli({"import", dir / "break.geojson", dir / "back.txt"});
    EXPECT_EQ(broken.exitStatus, 1);
    EXPECT_NE(broken.err.find("the type \"3\\x0d\\x0a\" holds a comma or a line break"),
              std::string::npos)
        << broken.err;
}

// Exports the package of `points` to a file of each extension, imports that, and expects the
// same package from the list it gives.
void ExpectPackageRoundTrips(const std::string& points,
                             const std::vector<std::string>& extensions) {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt", points);
    const std::string original = PackageOf(dir / "points.txt", dir / "original");
    for (const std::string& extension : extensions) {
        SCOPED_TRACE(extension);
        const fs::path file = dir / ("dog." + extension);
        const auto exported = RunCli({"export", dir / "original" / "dog.bin", file});
        ASSERT_EQ(exported.exitStatus, 0) << exported.err;
        const auto imported = RunCli({"import", file, dir / "back.txt"});
        ASSERT_EQ(imported.exitStatus, 0) << imported.err;
        EXPECT_TRUE(PackageOf(dir / "back.txt", dir / ("back-" + extension)) == original)
            << "packages differ";
    }
}

TEST(RoundTripTest, APackageComesBackInEveryFormat) {
    ExpectPackageRoundTrips(kHostileList, kRoundTripFormats);
}

// No point gives a file that imports as an empty list, except where the format has no such
// file: GDAL writes FlatGeobuf without features as an empty file, which nothing opens.
TEST(RoundTripTest, NoPointComesBackAsAnEmptyList) {
    const std::vector<std::string> formats = {"geojson", "gpkg", "csv", "kml", "gpx", "shp"};
    ExpectRoundTrips("IDX,X,Y\r\n", formats);
    ExpectPackageRoundTrips("", formats);
    test::TempDir dir;
    test::WriteFile(dir / "points.txt", "");
    const auto refused = RunCli({"export", dir / "points.txt", dir / "points.fgb"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err, "Cannot write \"" + (dir / "points.fgb").string() +
                               "\": the source holds no point, and GDAL writes FlatGeobuf "
                               "without points as an empty file, which no reader opens\n");
    EXPECT_EQ(test::FolderListing(dir.Path()), std::set<std::string>{"points.txt"});
}

TEST(RoundTripTest, MovedPointsAndEditedValuesTakeTheirNewValues) {
    test::TempDir dir;
    // The trailing zeros of 22.5432100 are the marker: the exported coordinate is 22.54321, so
    // their return proves that the latitude came from the kept text and not from the geometry.
    test::WriteFile(dir / "points.txt", "1,113.12345,22.5432100,3,60,,90\r\n");
    ASSERT_EQ(RunCli({"export", dir / "points.txt", dir / "points.geojson"}).exitStatus, 0);
    std::string geojson = test::ReadFile(dir / "points.geojson");
    // Only the first match is replaced. The ASSERT inside leaves just the lambda, so a missing
    // text is reported but the test continues with the GeoJSON unchanged.
    const auto replace = [&geojson](const std::string& from, const std::string& to) {
        const std::size_t at = geojson.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in " << geojson;
        geojson.replace(at, from.size(), to);
    };
    replace("\"speed\": \"60\"", "\"speed\": \"80\"");
    // The longitude moves by 0.37655 degrees and must be taken from the geometry. The latitude
    // moves by 0.00000000000001, which is small enough to count as unmoved.
    replace("[ 113.12345, 22.54321 ]", "[ 113.5, 22.54321000000001 ]");
    test::WriteFile(dir / "moved.geojson", geojson);
    const auto imported = RunCli({"import", dir / "moved.geojson", dir / "back.txt"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    // The latitude moved less than a billionth of a degree: its text stands.
    EXPECT_EQ(test::ReadFile(dir / "back.txt"),
              "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n1,113.5,22.5432100,3,80,,90\r\n");
}

TEST(GeoJsonRoundTripTest, HundredThousandGeneratedPointsPackageTheSame) {
    // The fixed seed repeats the list for a given build. Another compiler or standard library may
    // draw other values, which does no harm because both sides of the comparison start from the
    // same string.
    std::mt19937 random(20240229);
    const auto decimal = [&](double low, double high, int places) {
        const double value = std::uniform_real_distribution<double>(low, high)(random);
        // The longest text asked for is a longitude such as -179.999999999, 14 characters, so
        // nothing is cut off.
        char text[48];
        std::snprintf(text, sizeof text, "%.*f", places, value);
        return std::string(text);
    };
    std::string points = "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n";
    for (int id = 1; id <= 100000; ++id) {
        // Zero to nine decimals mix whole numbers with long fractions; with none, a value such as
        // -0.3 is written as -0.
        const int places = static_cast<int>(random() % 10);
        // Types run up to 299 and directions from -360 to 720, so the list also holds values
        // outside a single turn.
        points += std::to_string(id) + "," + decimal(-180, 180, places) + "," +
                  decimal(-90, 90, places) + "," + std::to_string(random() % 300) + "," +
                  decimal(0, 200, static_cast<int>(random() % 3)) + "," +
                  std::to_string(random() % 3) + "," +
                  decimal(-360, 720, static_cast<int>(random() % 3)) + "\r\n";
    }
    ExpectRoundTrips(points, {"geojson"});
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
    // Three points come out as 12 records, so the count is of what the package holds, not of the
    // lines it was made from. Packaging those records again must still give the original bytes.
    EXPECT_EQ(exported.out,
              "12 records written to " + (dir / "dog.geojson").string() + " (GeoJSON)\n");
    const auto imported = RunCli({"import", dir / "dog.geojson", dir / "back.txt"});
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    EXPECT_TRUE(PackageOf(dir / "back.txt", dir / "back") == original) << "packages differ";
}

TEST(ExportCommandTest, BadInputFailsAndUnknownFormatIsUsage) {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt", "1,113.5,22.5,3,60,1,90\n");
    // The output format is known here, so the failure comes from the absent input and has status
    // 1; the next case has a good input and an extension that tells nothing, which is status 2.
    const auto missing = RunCli({"export", dir / "missing.txt", dir / "out.gpx"});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("missing.txt"), std::string::npos) << missing.err;
    const auto unknown = RunCli({"export", dir / "points.txt", dir / "out.dat"});
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_EQ(unknown.err, "Cannot tell the format of \"" + (dir / "out.dat").string() +
                               "\" from its extension: name a driver with --format\n");
    // Neither refusal may leave an output file, not even an empty one.
    EXPECT_EQ(test::FolderListing(dir.Path()), std::set<std::string>{"points.txt"});
    // The same output name works once the driver is named, and the file keeps its .dat extension.
    const auto named = RunCli({"export", dir / "points.txt", dir / "out.dat", "--format", "GPX"});
    EXPECT_EQ(named.exitStatus, 0) << named.err;
    EXPECT_EQ(test::FolderListing(dir.Path()), (std::set<std::string>{"out.dat", "points.txt"}));
}

}  // namespace
}  // namespace tarvelin

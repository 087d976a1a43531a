#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;
using test::RunCli;
using test::WriteFile;

// Helsinki: one-way cameras on both carriageways, a both-way one between them, a short line
// that keeps the fields of the line before it, and an all-round camera of another type.
constexpr const char* kCountry =
    "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n"
    "1,24.9384,60.1699,1,50,1,90\n"
    "2,24.9384,60.1699,1,50,1,270\n"
    "3,24.95,60.17\n";
constexpr const char* kCommunity =
    "7,24.93845,60.1699,1,50,2,270\n"
    "8,24.95001,60.17,1,50,1,268\n"
    "9,25.0,60.2,2,40,0,0\n";

// A command line that must fail: its arguments, the exit status, and a text the message holds.
struct FailureCase {
    // Paths can stand among the strings because fs::path converts to its native string type, which
    // is std::string on POSIX systems.
    std::vector<std::string> args;
    int status;
    std::string named;
};

// GoogleTest builds a new fixture for each test, so a list overwritten by one test is fresh for
// the next.
class CameraListsCli : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(dir_ / "country.txt", kCountry);
        WriteFile(dir_ / "community.txt", kCommunity);
    }
    fs::path At(const char* name) const { return dir_ / name; }

    test::TempDir dir_;
};

TEST_F(CameraListsCli, MergeKeepsTheFirstOfEachCameraAndReportsTheRest) {
    const auto result = RunCli({"merge", At("country.txt"), At("community.txt"), "-o",
                                At("out.txt"), "--report", At("dropped.csv")});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // Point 3 is written with all its fields, since what it kept from the line before would be
    // lost if its neighbour changed.
    EXPECT_EQ(ReadFile(At("out.txt")),
              "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n"
              "1,24.9384,60.1699,1,50,1,90\n"
              "2,24.9384,60.1699,1,50,1,270\n"
              "3,24.95,60.17,1,50,1,270\n"
              "9,25.0,60.2,2,40,0,0\n");
    const std::string country = At("country.txt").string();
    const std::string community = At("community.txt").string();
    EXPECT_EQ(ReadFile(At("dropped.csv")), "source,line,kept_source,kept_line,distance_m\n" +
                                               community + ",1," + country + ",2,2.766\n" +
                                               community + ",2," + country + ",4,0.553\n");
    EXPECT_EQ(result.err, country + ": 3 read, 3 kept\n" + community +
                              ": 3 read, 1 kept\n2 dropped as duplicates, 4 written to " +
                              At("out.txt").string() + "\n");
}

TEST_F(CameraListsCli, MergeRenumbersAndMapsTypes) {
    // Each type is mapped once: 2 becomes 1 and does not go on to 6, although 1=6 is in the same
    // map. No two points here are within 0.1 m, so none is dropped.
    const auto result = RunCli({"merge", At("community.txt"), "-o", At("out.txt"), "--renumber",
                                "--map-types", "1=6,2=1", "--distance", "0.1", "-q"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The output starts without a header because the source has none.
    EXPECT_EQ(ReadFile(At("out.txt")),
              "1,24.93845,60.1699,6,50,2,270\n"
              "2,24.95001,60.17,6,50,1,268\n"
              "3,25.0,60.2,1,40,0,0\n");
}

TEST_F(CameraListsCli, MergeOfAGisFileReadsItAsTheJobsDo) {
    WriteFile(At("phone.geojson"),
              R"({"type":"FeatureCollection","features":[)"
              R"({"type":"Feature","properties":{"type":"1","dirtype":"1","direction":"90"},)"
              R"("geometry":{"type":"Point","coordinates":[24.93841,60.1699]}}]})");
    const auto result =
        RunCli({"merge", At("phone.geojson"), At("country.txt"), "-o", At("out.txt"), "-q"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The header follows the first source, here the GIS reader's column names. The feature has no
    // speed and gets 0. Country point 1 is 0.6 m away with the same heading, so it gives way to
    // the feature listed first, even though it has a speed.
    EXPECT_EQ(ReadFile(At("out.txt")),
              "IDX,X,Y,TYPE,SPEED,DirType,Direction\n"
              "1,24.93841,60.1699,1,0,1,90\n"
              "2,24.9384,60.1699,1,50,1,270\n"
              "3,24.95,60.17,1,50,1,270\n");
}

TEST_F(CameraListsCli, MergeFailuresWriteNothing) {
    // Known content in the output shows whether a failed run touched it.
    WriteFile(At("out.txt"), "previous");
    // Status 1 stands for files that cannot be used, including a report that would overwrite its
    // own source. Status 2 stands for option values that are refused, such as a type that does not
    // fit in eight bits.
    const std::vector<FailureCase> cases = {
        {{At("country.txt"), At("missing.txt")}, 1, At("missing.txt").string()},
        {{At("country.txt"), "--report", At("country.txt")}, 1, At("country.txt").string()},
        {{At("country.txt"), "--map-types", "1=300"}, 2, "1=300"},
        {{At("country.txt"), "--map-types", "1=2,1=3"}, 2, "type 1 is mapped twice"},
        {{At("country.txt"), "--distance", "-1"}, 2, "--distance"},
        {{At("country.txt"), "-"}, 1, "standard input"},
    };
    for (const FailureCase& c : cases) {
        std::vector<std::string> args = {"merge", "-o", At("out.txt")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, c.status) << c.named << ": " << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_EQ(ReadFile(At("out.txt")), "previous") << c.named;
        // The exact listing also catches a stray report or a temporary file left behind.
        EXPECT_EQ(test::FolderListing(dir_.Path()),
                  (std::set<std::string>{"community.txt", "country.txt", "out.txt"}));
    }
}

// Swapped arguments destroy nothing: a package is no list to read, and a list is written over
// another kind of file only with --force.
TEST_F(CameraListsCli, APackageIsNoListAndOnlyForceReplacesOne) {
    // Packaging needs a database, so one is made first. The package command also leaves
    // GpsData16Bit.bin beside dog.bin, which the diff case below uses.
    ASSERT_EQ(RunCli({"init-db", At("GpsData.mdb")}).exitStatus, 0);
    ASSERT_EQ(
        RunCli({"package", At("country.txt"), At("dog.bin"), "--db", At("GpsData.mdb")}).exitStatus,
        0);
    const std::string package = ReadFile(At("dog.bin"));
    // Each reading command must recognise the binary file by itself; the diff case expects 3, its
    // own failure status.
    const std::vector<FailureCase> reads = {
        {{"merge", At("dog.bin"), "-o", At("out.txt")}, 1, "is a data package, not a point list"},
        {{"diff", At("country.txt"), At("GpsData16Bit.bin")}, 3, "is the companion file"},
        {{"filter", At("dog.bin"), At("out.txt"), "--bbox", "0,0,30,90"}, 1, "is a data package"},
        {{"split", At("dog.bin"), At("parts"), "--by", "type"}, 1, "is a data package"},
    };
    for (const FailureCase& c : reads) {
        const auto result = RunCli(c.args);
        EXPECT_EQ(result.exitStatus, c.status) << c.args[0] << ": " << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(At("out.txt")) || fs::exists(At("parts"))) << c.args[0];
    }
    const std::vector<std::vector<std::string>> writes = {
        {"merge", At("country.txt"), "-o", At("dog.bin")},
        {"filter", At("country.txt"), At("dog.bin"), "--bbox", "0,0,30,90"},
    };
    // Taken by value because --force is appended for the second run.
    for (std::vector<std::string> args : writes) {
        const auto refused = RunCli(args);
        EXPECT_EQ(refused.exitStatus, 1) << args[0];
        EXPECT_NE(refused.err.find("is a data package, not a point list; give --force"),
                  std::string::npos)
            << refused.err;
        // Checked before the forced run: the refusal itself must leave the package byte for byte
        // as it was.
        EXPECT_EQ(ReadFile(At("dog.bin")), package) << args[0];
        args.push_back("--force");
        EXPECT_EQ(RunCli(args).exitStatus, 0) << args[0];
        EXPECT_EQ(ReadFile(At("dog.bin")).substr(0, 3), "IDX") << args[0];
        // The forced run turned the file into a list, so the package is put back for the next
        // command to be refused on.
        WriteFile(At("dog.bin"), package);
    }
}

TEST_F(CameraListsCli, DiffSortsThePointsAndExitsAsDiff) {
    WriteFile(At("new.txt"),
              "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n"
              "1,24.93842,60.1699,1,60,1,90\n"  // moved 1.1 m, another speed
              "2,24.9384,60.1699,1,50,1,275\n"  // turned a little
              "5,26.0,61.0,1,50,1,0\n");        // new; point 3 is gone
    // A list compared with itself gives status 0, and point 3 with its kept fields counts as
    // unchanged like the others.
    const auto same = RunCli({"diff", At("country.txt"), At("country.txt")});
    EXPECT_EQ(same.exitStatus, 0) << same.err;
    EXPECT_EQ(same.out, "0 added, 0 removed, 0 modified (0 moved), 3 unchanged\n");

    const auto result =
        RunCli({"diff", At("country.txt"), At("new.txt"), "--output", At("changes.csv")});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    // The second point only turned, so it is modified but not moved. The first moved 0.00002
    // degrees of longitude, which at this latitude is 1.1 m.
    EXPECT_EQ(result.out, "1 added, 1 removed, 2 modified (1 moved), 0 unchanged\n");
    // Modified and added rows show the new list's fields and removed rows the old one's, with the
    // fields a short line kept. Columns that have no meaning for a change stay empty, such as the
    // old line of an added point.
    EXPECT_EQ(ReadFile(At("changes.csv")),
              "change,old_line,new_line,moved_m,changed,idx,lon,lat,type,speed,dirtype,direction\n"
              "modified,2,2,1.106,speed,1,24.93842,60.1699,1,60,1,90\n"
              "modified,3,3,0.000,heading,2,24.9384,60.1699,1,50,1,275\n"
              "added,,4,,,5,26.0,61.0,1,50,1,0\n"
              "removed,4,,,,3,24.95,60.17,1,50,1,270\n");

    const auto features =
        RunCli({"diff", At("country.txt"), At("new.txt"), "--output", At("changes.geojson"), "-q"});
    EXPECT_EQ(features.exitStatus, 1) << features.err;
    const std::string geojson = ReadFile(At("changes.geojson"));
    // Coordinates keep the spelling of the list, and a removed point is placed where it was in the
    // old list.
    EXPECT_NE(geojson.find(R"("change": "removed", "old_line": "4" }, "geometry": { "type": )"
                           R"("Point", "coordinates": [ 24.95, 60.17 ] })"),
              std::string::npos)
        << geojson;
    EXPECT_NE(geojson.find(R"("moved_m": "1.106", "changed": "speed")"), std::string::npos);
}

TEST_F(CameraListsCli, DiffFailures) {
    // An earlier result must survive a run that fails, whether or not that run names it as its
    // output.
    WriteFile(At("changes.csv"), "previous");
    // Files that cannot be used give 3, so a script can tell them from 1, which reports
    // differences. An unknown output ending or a missing argument is a bad command line and gives
    // 2.
    const std::vector<FailureCase> cases = {
        {{At("country.txt"), At("missing.txt"), "--output", At("changes.csv")},
         3,
         At("missing.txt").string()},
        {{At("country.txt"), At("community.txt"), "--output", At("community.txt")},
         3,
         At("community.txt").string()},
        {{At("country.txt"), At("community.txt"), "--output", At("changes.xyz")}, 2, "changes.xyz"},
        {{At("country.txt")}, 2, "NEW"},
    };
    for (const FailureCase& c : cases) {
        std::vector<std::string> args = {"diff"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, c.status) << c.named << ": " << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        // No summary may reach standard output, where it could be taken for a result.
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(ReadFile(At("changes.csv")), "previous");
        EXPECT_EQ(ReadFile(At("community.txt")), kCommunity);
    }
}

}  // namespace
}  // namespace tarvelin

namespace tarvelin {
namespace {

// Points that try the filters' edges: both sides of the date line, the pole, a polygon's
// boundary, speeds and types.
constexpr const char* kWorld =
    "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n"
    "1,179.5,10,1,50,1,90\n"
    "2,-179.5,10,2,80,1,90\n"
    "3,0,90,1,120,0,0\n"
    "4,24.94,60.17,1,50,1,90\n"
    "5,25.5,60.17\n"
    "6,540.5,10,3,30,1,0\n";

// A square over Helsinki, its east side through point 5.
constexpr const char* kSquare =
    R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
    R"("geometry":{"type":"Polygon","coordinates":[[[24,60],[25.5,60],[25.5,61],[24,61],[24,60]]]}}]})";

// Two polygons: a square over Helsinki with a hole around point 4, and one around point 1.
constexpr const char* kSquaresWithHole =
    R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
    R"("geometry":{"type":"MultiPolygon","coordinates":[)"
    R"([[[24,60],[26,60],[26,61],[24,61],[24,60]],[[24.9,60.1],[25,60.1],[25,60.2],[24.9,60.2],[24.9,60.1]]],)"
    R"([[[179,9],[180,9],[180,11],[179,11],[179,9]]]]}}]})";

// The ids of the points of a written list.
std::string Ids(const fs::path& list) {
    // Joins the first field of each line with spaces in file order, so a comparison checks the
    // order as well as the choice of points.
    std::string ids;
    std::istringstream lines(ReadFile(list));
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("IDX")) {
            ids += (ids.empty() ? "" : " ") + line.substr(0, line.find(','));
        }
    }
    return ids;
}

TEST(FilterCli, KeepsWhatEveryOptionGivenLetsThrough) {
    test::TempDir dir;
    WriteFile(dir / "world.txt", kWorld);
    WriteFile(dir / "square.geojson", kSquare);
    WriteFile(dir / "holed.geojson", kSquaresWithHole);
    struct Case {
        std::vector<std::string> options;
        std::string ids;
    };
    // A box is west, south, east, north; with west greater than east it crosses the date line.
    // Longitude 540.5 is a turn and a half past -179.5 + 180, the same meridian as 180.5, so point
    // 6 belongs with points 1 and 2. Points 4 and 5 are about 31 km apart, between the radii of 28
    // and 32 km. A point on a polygon's edge is inside, while one in a hole is outside. Types are
    // chosen after mapping, and speed ranges include both ends.
    const std::vector<Case> cases = {
        {{"--bbox", "170,0,-170,20"}, "1 2 6"},
        {{"--bbox", "-180,80,180,90"}, "3"},
        {{"--bbox", "0,0,30,90", "--exclude"}, "1 2 6"},
        {{"--radius", "24.94,60.17,28"}, "4"},
        {{"--radius", "24.94,60.17,32"}, "4 5"},
        {{"--radius", "180,10,60"}, "1 2 6"},
        {{"--within", (dir / "square.geojson").string()}, "4 5"},
        {{"--within", (dir / "holed.geojson").string()}, "1 5"},
        {{"--types", "2,3"}, "2 6"},
        {{"--types", "2", "--map-types", "1=2,2=1"}, "1 3 4 5"},
        {{"--speed", "50..80"}, "1 2 4 5"},
        {{"--speed", "..49"}, "6"},
        {{"--speed", "100.."}, "3"},
        {{"--speed", "50..50", "--bbox", "0,0,30,90"}, "4 5"},
    };
    for (const Case& c : cases) {
        // The same output is written again for each case, which needs no --force because it
        // already holds a point list.
        std::vector<std::string> args = {"filter", dir / "world.txt", dir / "out.txt", "-q"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto result = RunCli(args);
        ASSERT_EQ(result.exitStatus, 0) << c.options[0] << ": " << result.err;
        EXPECT_EQ(Ids(dir / "out.txt"), c.ids) << c.options[0] << " " << c.options[1];
    }
    // Written as the jobs read them: the short line with the fields it kept.
    ASSERT_EQ(
        RunCli({"filter", dir / "world.txt", dir / "out.txt", "--bbox", "25,60,26,61"}).exitStatus,
        0);
    // Point 5 takes type, speed and direction from point 4, which the box leaves out. Copying the
    // short line as it stood would lose them.
    EXPECT_EQ(ReadFile(dir / "out.txt"),
              "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n5,25.5,60.17,1,50,1,90\n");
}

TEST(FilterCli, FailuresWriteNothing) {
    test::TempDir dir;
    WriteFile(dir / "world.txt", kWorld);
    WriteFile(dir / "out.txt", "previous");
    // Valid GeoJSON without any area: --within must refuse it rather than match no points.
    WriteFile(dir / "points.geojson",
              R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
              R"("geometry":{"type":"Point","coordinates":[24,60]}}]})");
    // Two files that cannot serve as an area give 1. The rest are malformed values: a missing
    // fourth bound, south above north, a negative radius, a type that is no number and a range
    // that runs backwards.
    const std::vector<FailureCase> cases = {
        {{"--within", dir / "points.geojson"}, 1, "no polygons"},
        {{"--within", dir / "missing.geojson"}, 1, "missing.geojson"},
        {{"--bbox", "10,0,20"}, 2, "--bbox"},
        {{"--bbox", "10,50,20,40"}, 2, "--bbox"},
        {{"--radius", "1,2,-3"}, 2, "--radius"},
        {{"--types", "1,x"}, 2, "--types"},
        {{"--speed", "80..50"}, 2, "--speed"},
    };
    for (const FailureCase& c : cases) {
        std::vector<std::string> args = {"filter", dir / "world.txt", dir / "out.txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, c.status) << c.named << ": " << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_EQ(ReadFile(dir / "out.txt"), "previous");
    }
    // Naming the input as the output is refused with status 1, and the list must stay whole.
    const auto itself = RunCli({"filter", dir / "world.txt", dir / "world.txt"});
    EXPECT_EQ(itself.exitStatus, 1);
    EXPECT_EQ(ReadFile(dir / "world.txt"), kWorld);
}

TEST(SplitCli, PartsByTypeSpeedAndCountSortByName) {
    test::TempDir dir;
    WriteFile(dir / "world.txt", kWorld);
    const auto byType = RunCli({"split", dir / "world.txt", dir / "types", "--by", "type", "-q"});
    ASSERT_EQ(byType.exitStatus, 0) << byType.err;
    // Numbers are padded to three digits so that sorting by name is sorting by value; without
    // padding, speed 120 would come before 30.
    EXPECT_EQ(test::FolderListing(dir / "types"),
              (std::set<std::string>{"type-001.txt", "type-002.txt", "type-003.txt"}));
    // Point 5 has no type of its own and goes with the type it keeps from point 4.
    EXPECT_EQ(Ids(dir / "types/type-001.txt"), "1 3 4 5");
    EXPECT_EQ(ReadFile(dir / "types/type-003.txt"),
              "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n6,540.5,10,3,30,1,0\n");

    const auto bySpeed = RunCli({"split", dir / "world.txt", dir / "speeds", "--by", "speed"});
    ASSERT_EQ(bySpeed.exitStatus, 0) << bySpeed.err;
    EXPECT_EQ(test::FolderListing(dir / "speeds"),
              (std::set<std::string>{"speed-030.txt", "speed-050.txt", "speed-080.txt",
                                     "speed-120.txt"}));
    EXPECT_EQ(Ids(dir / "speeds/speed-050.txt"), "1 4 5");
    // Without -q the part files and their point counts are listed on standard error.
    EXPECT_NE(bySpeed.err.find("speed-050.txt: 3 points\n"), std::string::npos) << bySpeed.err;

    // Latitude order, equal latitudes in list order.
    const auto byCount =
        RunCli({"split", dir / "world.txt", dir / "parts", "--by", "count", "4", "-q"});
    ASSERT_EQ(byCount.exitStatus, 0) << byCount.err;
    // The number is the most points a part may hold: six points give four and two. By latitude the
    // order is 1, 2, 6 at 10 degrees, 4 and 5 at 60.17, then 3 at the pole, so the cut falls
    // between two points of equal latitude.
    EXPECT_EQ(Ids(dir / "parts/part-001.txt"), "1 2 6 4");
    EXPECT_EQ(Ids(dir / "parts/part-002.txt"), "5 3");
}

TEST(SplitCli, FailuresWriteNothing) {
    test::TempDir dir;
    WriteFile(dir / "world.txt", kWorld);
    // A part size of zero and an unknown key are bad command lines. A missing list, or a target
    // folder that is already a file, gives status 1.
    const std::vector<FailureCase> cases = {
        {{dir / "missing.txt", dir / "parts", "--by", "type"}, 1, "missing.txt"},
        {{dir / "world.txt", dir / "parts", "--by", "count", "0"}, 2, "--by"},
        {{dir / "world.txt", dir / "parts", "--by", "colour"}, 2, "--by"},
        {{dir / "world.txt", dir / "world.txt", "--by", "type"}, 1, "world.txt"},
    };
    for (const FailureCase& c : cases) {
        std::vector<std::string> args = {"split"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, c.status) << c.named << ": " << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(dir / "parts/type-001.txt"));
        // In the last case the list is also named as the target folder, so it must come through
        // unchanged.
        EXPECT_EQ(ReadFile(dir / "world.txt"), kWorld);
    }
}

}  // namespace
}  // namespace tarvelin

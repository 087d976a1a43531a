#include <gtest/gtest.h>

#include <filesystem>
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
    std::vector<std::string> args;
    int status;
    std::string named;
};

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
    const auto result = RunCli({"merge", At("community.txt"), "-o", At("out.txt"), "--renumber",
                                "--map-types", "1=6,2=1", "--distance", "0.1", "-q"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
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
    EXPECT_EQ(ReadFile(At("out.txt")),
              "IDX,X,Y,TYPE,SPEED,DirType,Direction\n"
              "1,24.93841,60.1699,1,0,1,90\n"
              "2,24.9384,60.1699,1,50,1,270\n"
              "3,24.95,60.17,1,50,1,270\n");
}

TEST_F(CameraListsCli, MergeFailuresWriteNothing) {
    WriteFile(At("out.txt"), "previous");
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
        EXPECT_EQ(test::FolderListing(dir_.Path()),
                  (std::set<std::string>{"community.txt", "country.txt", "out.txt"}));
    }
}

TEST_F(CameraListsCli, DiffSortsThePointsAndExitsAsDiff) {
    WriteFile(At("new.txt"),
              "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n"
              "1,24.93842,60.1699,1,60,1,90\n"  // moved 1.1 m, another speed
              "2,24.9384,60.1699,1,50,1,275\n"  // turned a little
              "5,26.0,61.0,1,50,1,0\n");        // new; point 3 is gone
    const auto same = RunCli({"diff", At("country.txt"), At("country.txt")});
    EXPECT_EQ(same.exitStatus, 0) << same.err;
    EXPECT_EQ(same.out, "0 added, 0 removed, 0 modified (0 moved), 3 unchanged\n");

    const auto result =
        RunCli({"diff", At("country.txt"), At("new.txt"), "--output", At("changes.csv")});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_EQ(result.out, "1 added, 1 removed, 2 modified (1 moved), 0 unchanged\n");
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
    EXPECT_NE(geojson.find(R"("change": "removed", "old_line": "4" }, "geometry": { "type": )"
                           R"("Point", "coordinates": [ 24.95, 60.17 ] })"),
              std::string::npos)
        << geojson;
    EXPECT_NE(geojson.find(R"("moved_m": "1.106", "changed": "speed")"), std::string::npos);
}

TEST_F(CameraListsCli, DiffFailures) {
    WriteFile(At("changes.csv"), "previous");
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
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(ReadFile(At("changes.csv")), "previous");
        EXPECT_EQ(ReadFile(At("community.txt")), kCommunity);
    }
}

}  // namespace
}  // namespace tarvelin

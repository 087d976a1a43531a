/*
 * Runs the earth command as a user would and checks the file it writes, its exit status and which
 * stream each message goes to. Status 0 covers success, even with a warning, 1 a job that failed
 * and 2 wrong usage. The tests that write files do so in a temporary folder of their own; the one
 * about lists without a point also runs package, dump and check, which must agree with earth on
 * such a list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::RunCli;

TEST(EarthCommandTest, WritesTheEarthTextOfTheSample) {
    test::TempDir dir;
    const fs::path earth = dir / "earth.txt";
    const auto result = RunCli({"earth", TARVELIN_TEST_DATA_DIR "/points-sample.txt", earth});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "Earth file written.\n");
    EXPECT_NE(result.err.find("Earth file: " + earth.string()), std::string::npos) << result.err;
    // Compared byte for byte, CR LF line ends included. Hyphens part the fields, so a western
    // longitude puts two in a row: "8--0.12755" is record 8 at -0.12755. Trailing zeros stay, as
    // in -73.98570.
    EXPECT_EQ(test::ReadFile(earth),
              "1-113.93245-60-2-90(22.54012,1)\r\n"
              "2-113.95021-80-0-0(22.53187,3)\r\n"
              "3-114.05873-40-1-180(22.54326,2)\r\n"
              "4-114.10412-60-2-270(22.55708,1)\r\n"
              "5-113.88214-120-0-0(22.56931,4)\r\n"
              "6-151.20930-50-1-45(-33.86785,3)\r\n"
              "7-151.21507-60-2-359(-33.85612,1)\r\n"
              "8--0.12755-30-1-135(51.50735,2)\r\n"
              "9--73.98570-70-2-315(40.74844,1)\r\n"
              "10-116.39748-80-0-0(39.90872,3)\r\n");
}

// A list that yields no point still makes its (empty) outputs, and every job says so, also
// when quiet; check counts it as a finding.
TEST(EarthCommandTest, AListWithoutAPointIsAWarning) {
    test::TempDir dir;
    // Creates the store that the package runs below need; without it they would fail for another
    // reason, so the test stops here.
    ASSERT_EQ(RunCli({"init-db"}, dir.Path()).exitStatus, 0);
    const std::string warning =
        "warning: No point was read from \"p.txt\": it is empty or holds header lines only (a "
        "line ends at LF: CR alone ends none)\n";
    // An empty list, a header alone, and a list whose lines end in CR: with no LF in it, the last
    // is one single line, so its point is lost in the header.
    for (const char* list : {"", "IDX,LON,LAT\n", "IDX,LON,LAT\r1,113,22,3,60,1,90\r"}) {
        test::WriteFile(dir / "p.txt", list);
        const auto earth = RunCli({"earth", "-q", "p.txt", "earth.txt"}, dir.Path());
        EXPECT_EQ(earth.exitStatus, 0);
        EXPECT_EQ(earth.err, warning);
        EXPECT_EQ(test::ReadFile(dir / "earth.txt"), "");
        const auto package = RunCli({"package", "-q", "p.txt", "dog.bin"}, dir.Path());
        EXPECT_EQ(package.exitStatus, 0);
        EXPECT_EQ(package.err, warning);
        // The find must succeed at offset 14, so exactly 14 characters of dump's output come
        // before the line break that leads to the zero count.
        EXPECT_EQ(RunCli({"dump", "dog.bin"}, dir.Path()).out.find("\nrecords: 0\n"), 14u);
        const auto check = RunCli({"check", "p.txt"}, dir.Path());
        EXPECT_EQ(check.exitStatus, 1);
        EXPECT_EQ(check.out.substr(0, 50), "p.txt: no point: the jobs would write a package an")
            << check.out;
    }
}

// The input's failure must leave the old output untouched. --force is given so that the existing
// earth.txt cannot be the reason for the refusal.
TEST(EarthCommandTest, MissingPointListFailsNamingIt) {
    test::TempDir dir;
    const fs::path points = dir / "missing.txt";
    const fs::path earth = dir / "earth.txt";
    test::WriteFile(earth, "previous");
    const auto result = RunCli({"earth", points, earth, "--force"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(points.string()), std::string::npos) << result.err;
    EXPECT_EQ(test::ReadFile(earth), "previous");
}

// Writes to /dev/full fail as on a full disk, so the completion line cannot be delivered, and the
// command must report that instead of ending with 0. The shell is there for the redirection only;
// the single quotes keep paths with spaces whole.
TEST(EarthCommandTest, CompletionThatStandardOutputRefusesIsAFailure) {
    test::TempDir dir;
    const fs::path earth = dir / "earth.txt";
    const std::string command = std::string("exec '") + test::CliPath() + "' earth '" +
                                TARVELIN_TEST_DATA_DIR "/points-sample.txt' '" + earth.string() +
                                "' > /dev/full";
    const auto result = test::RunProcess({"/bin/sh", "-c", command});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("Cannot write \"standard output\""), std::string::npos) << result.err;
}

TEST(EarthCommandTest, WrongUsageExitsWithTwo) {
    // In turn: no command, three wrong counts of arguments, an unknown option and an unknown
    // command.
    const std::vector<std::vector<std::string>> usages = {
        {},
        {"earth"},
        {"earth", "points.txt"},
        {"earth", "points.txt", "earth.txt", "extra.txt"},
        {"earth", "--no-such-option", "points.txt", "earth.txt"},
        {"eartj", "points.txt", "earth.txt"},
    };
    for (const auto& args : usages) {
        const auto result = RunCli(args);
        EXPECT_EQ(result.exitStatus, 2) << testing::PrintToString(args);
        // Standard output need not be empty here; it must only not claim that the file was
        // written.
        EXPECT_EQ(result.out.find("Earth file written"), std::string::npos);
        EXPECT_FALSE(result.err.empty()) << testing::PrintToString(args);
    }
}

}  // namespace
}  // namespace tarvelin

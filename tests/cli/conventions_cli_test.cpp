/*
 * Runs the command-line tool and compares its exit status, standard output and standard error with
 * the conventions its commands share: what -q silences, how file names and counts are worded, and
 * how an unknown command is answered. The tests share no state; those that touch files work in a
 * temporary folder of their own, handed to RunCli with the arguments so that relative names are
 * found there. Within a test the order of the calls matters where a later command reads a file
 * that an earlier one made.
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

// One after the other in one folder, each using what the one before made: nothing but the data
// a command exists to print, and no status, progress or completion text.
TEST(QuietOption, LeavesOnlyTheDataAndTheErrors) {
    struct Step {
        std::vector<std::string> args;
        int exitStatus;
        bool printsData;
    };
    // Order matters: dump and map read the dog.bin that package made, import reads export's
    // points.geojson, and merge and diff read import's again.txt. diff ending with 0 and no output
    // also shows that the sample comes back from GeoJSON without a difference it would report.
    // check ends with 1 because the sample has findings; they are data, so -q keeps them.
    const std::vector<Step> steps = {
        {{"init-db", "-q"}, 0, false},
        {{"package", "--quiet", "points.txt", "dog.bin", "--date", "20240229"}, 0, false},
        {{"earth", "-q", "points.txt", "earth.txt"}, 0, false},
        {{"dump", "-q", "--csv", "dog.bin"}, 0, true},
        {{"check", "-q", "points.txt"}, 1, true},
        {{"export", "-q", "points.txt", "points.geojson"}, 0, false},
        {{"import", "-q", "points.geojson", "again.txt"}, 0, false},
        {{"map", "-q", "dog.bin", "dog.svg"}, 0, false},
        {{"merge", "-q", "points.txt", "again.txt", "-o", "merged.txt"}, 0, false},
        {{"diff", "-q", "points.txt", "again.txt"}, 0, false},
        {{"filter", "-q", "points.txt", "kept.txt", "--speed", "0.."}, 0, false},
        {{"-q", "split", "points.txt", "parts", "--by", "type"}, 0, false},
    };
    test::TempDir dir;
    fs::copy_file(TARVELIN_TEST_DATA_DIR "/points-sample.txt", dir / "points.txt");
    for (const Step& step : steps) {
        const auto result = RunCli(step.args, dir.Path());
        const std::string name = testing::PrintToString(step.args);
        // A failed expectation does not end the loop, so one broken step can make later ones fail
        // for want of its file: look at the first failure.
        EXPECT_EQ(result.exitStatus, step.exitStatus) << name << ": " << result.err;
        EXPECT_EQ(result.err, "") << name;
        EXPECT_EQ(result.out.empty(), !step.printsData) << name << ": " << result.out;
    }
    // check's findings stay; its summary line goes.
    EXPECT_EQ(RunCli({"check", "-q", "points.txt"}, dir.Path()).out.find("findings"),
              std::string::npos);
    // Silence could also mean that nothing was done, so outputs of map, split and import are
    // looked at too.
    EXPECT_TRUE(fs::exists(dir / "dog.svg"));
    EXPECT_TRUE(fs::exists(dir / "parts" / "type-001.txt"));
    EXPECT_EQ(test::ReadFile(dir / "again.txt").substr(0, 6), "IDX,X,");

    // A failure still names its file on standard error under -q.
    const auto failed = RunCli({"earth", "-q", "missing.txt", "earth.txt"}, dir.Path());
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_NE(failed.err.find("missing.txt"), std::string::npos) << failed.err;
}

// map and init-db end with a completion line like the other commands, and -q, before the
// command's name or after it, leaves it out.
TEST(QuietOption, CountsBeforeTheCommandAndSilencesEveryCompletion) {
    test::TempDir dir;
    test::WriteFile(dir / "p.txt", "1,113.1,22.5,3,60,1,90\n");
    struct Step {
        std::vector<std::string> args;
        std::string out;
    };
    // The last step packages through a.mdb, which the first one created. p.svg is written three
    // times without --force, as a picture may replace a picture.
    const std::vector<Step> steps = {
        {{"init-db", "a.mdb"}, "Staging database created: a.mdb\n"},
        {{"-q", "init-db", "b.mdb"}, ""},
        {{"map", "p.txt", "p.svg", "--basemap", "none"}, "Map written to p.svg\n"},
        {{"--quiet", "map", "p.txt", "p.svg", "--basemap", "none"}, ""},
        {{"map", "-q", "p.txt", "p.svg", "--basemap", "none"}, ""},
        {{"-q", "earth", "p.txt", "earth.txt"}, ""},
        {{"-q", "package", "p.txt", "dog.bin", "--db", "a.mdb"}, ""},
    };
    for (const Step& step : steps) {
        const auto result = RunCli(step.args, dir.Path());
        const std::string name = testing::PrintToString(step.args);
        EXPECT_EQ(result.exitStatus, 0) << name << ": " << result.err;
        // Compared whole, so an extra line beside the right one fails as well.
        EXPECT_EQ(result.out, step.out) << name;
        EXPECT_EQ(result.err, "") << name;
    }
}

// A name that a terminal would garble is printed escaped, as check quotes a field.
TEST(FileNames, AreEscapedInMessages) {
    test::TempDir dir;
    // The bytes 0xff and 0x1b must each come out as four plain characters, a backslash, an x and
    // two hex digits; the printable [2J after them stays as it is.
    const auto result = RunCli({"earth", "a\xff\x1b[2Jb.txt", "earth.txt"}, dir.Path());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, "Cannot open \"a\\xff\\x1b[2Jb.txt\": No such file or directory\n");
    // Well-formed UTF-8 is not escaped, so a name in Chinese stays readable.
    const auto named = RunCli({"earth", "点位.txt", "earth.txt"}, dir.Path());
    EXPECT_EQ(named.err, "Cannot open \"点位.txt\": No such file or directory\n");
}

// Every count says "1 point", never "1 points".
TEST(Counts, OneIsSingular) {
    test::TempDir dir;
    test::WriteFile(dir / "one.txt", "7,113.1,22.5,3,60,1,90\n");
    const auto exported = RunCli({"export", "one.txt", "one.geojson"}, dir.Path());
    EXPECT_EQ(exported.out, "1 point written to one.geojson (GeoJSON)\n") << exported.err;
    const auto imported = RunCli({"import", "one.geojson", "again.txt"}, dir.Path());
    // The line break that opens the sought text means the count must start a line of its own, with
    // other output before it.
    EXPECT_NE(imported.out.find("\n1 point from layer \"one\" written to again.txt\n"),
              std::string::npos)
        << imported.out;
    EXPECT_NE(RunCli({"check", "one.txt"}, dir.Path()).out.find("1 line, no findings"),
              std::string::npos);
}

// A mistyped command is a usage error: exit status 2, nothing on standard output, and the nearest
// command offered only where one is close enough.
TEST(UnknownCommand, IsNamedWithTheNearestCommand) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The slips are a dropped letter (pakage, dmp) and two swapped neighbours (exprot, inti-db).
    // An option in front of dmp must not be taken for the command, and frobnicate, near to none,
    // gets the pointer to --help instead of a guess.
    const std::vector<Case> cases = {
        {{"pakage", "a", "b"}, "\"pakage\" is no command; did you mean \"package\"?"},
        {{"exprot", "a", "b"}, "\"exprot\" is no command; did you mean \"export\"?"},
        {{"--quiet", "dmp", "a"}, "\"dmp\" is no command; did you mean \"dump\"?"},
        {{"inti-db"}, "\"inti-db\" is no command; did you mean \"init-db\"?"},
        {{"frobnicate", "a"}, "\"frobnicate\" is no command. \"tarvelin-cli --help\" lists"},
    };
    for (const Case& c : cases) {
        const auto result = RunCli(c.args);
        EXPECT_EQ(result.exitStatus, 2) << c.says;
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
    // A known command with a wrong argument keeps the parser's own answer.
    const auto wrong = RunCli({"earth", "a"});
    EXPECT_EQ(wrong.exitStatus, 2);
    EXPECT_EQ(wrong.err.find("is no command"), std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace tarvelin

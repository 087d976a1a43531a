/*
 * Writes small point lists to a temporary folder, runs the check over them and compares the
 * reported findings with the expected ones. CheckLines turns strings into a file and gathers what
 * the check passes to its callback, and Summarise cuts the findings down to what a test compares
 * by line, field and kind. A table of planted lines drives one parameterised test. Separate tests
 * cover clean input, values carried from line to line, message texts and the summary's counts.
 * Tests share constants but no changing state, so their order does not matter.
 */
#include "jobs/point_list_check.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

using Seen = std::tuple<std::uint64_t, std::string, FindingKind>;

// Ends every line with a newline, the last one too, so an empty string becomes an empty line in
// the file. A failed check is recorded without stopping, and the findings gathered so far are
// still returned.
std::vector<Finding> CheckLines(const std::vector<std::string>& lines) {
    test::TempDir dir;
    std::string list;
    for (const auto& line : lines) {
        list += line + "\n";
    }
    test::WriteFile(dir.Path() / "points.txt", list);
    std::vector<Finding> findings;
    CheckSummary summary;
    EXPECT_TRUE(test::Succeeded(CheckPointList(
        dir.Path() / "points.txt", [&](const Finding& finding) { findings.push_back(finding); },
        summary)));
    return findings;
}

// Keeps the order of reporting, so comparing the result also checks the order of findings. Text
// and detail are dropped here.
std::vector<Seen> Summarise(const std::vector<Finding>& findings) {
    std::vector<Seen> seen;
    for (const auto& finding : findings) {
        seen.emplace_back(finding.line, finding.field, finding.kind);
    }
    return seen;
}

// Uses id 1, which the duplicate cases repeat, and fills all seven fields, so a short second line
// has values to inherit.
constexpr const char* kCleanFirst = "1,113.1,22.5,3,60,1,90";

// A clean first line, then one line that plants one problem.
struct PlantedCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string line;
    std::vector<std::pair<std::string, FindingKind>> expected;  // on line 2
};

// Found by googletest through the type's namespace. Failures then show the case's name instead of
// a dump of the struct's bytes.
void PrintTo(const PlantedCase& value, std::ostream* out) { *out << value.name; }

// Coordinates are held in hundred-thousandths, so 167.77216 becomes 16777216, or 2^24, one more
// than 24 bits hold. Speed is held in tens, so 2560 becomes 256 and wraps in 8 bits. An empty
// field between commas is a bad number, but after a trailing comma it does not count as a field,
// so the line is short. Id 1.9 counts as 1. The empty line inherits id 1 without being a
// duplicate.
const PlantedCase kPlanted[] = {
    {"TrailingLetters", "2,113.1x,22.5,3,60,1,90", {{"longitude", FindingKind::kNotNumber}}},
    {"EmptyNumber", "2,113.1,22.5,,60,1,90", {{"type", FindingKind::kNotNumber}}},
    {"LeadingSpace", "2,113.1,22.5,3, 60,1,90", {{"speed", FindingKind::kNotNumber}}},
    {"Exponent", "2,113.1,22.5,3,60,1,1e2", {{"heading", FindingKind::kNotNumber}}},
    {"WordId", "two,113.1,22.5,3,60,1,90", {{"id", FindingKind::kNotNumber}}},
    {"TwoPoints", "2,113.1.5,22.5,3,60,1,90", {{"longitude", FindingKind::kNotNumber}}},
    {"SignOnly", "2,113.1,22.5,3,-,1,90", {{"speed", FindingKind::kNotNumber}}},
    {"LatitudeAbove90", "2,113.1,90.5,3,60,1,90", {{"latitude", FindingKind::kOutOfRange}}},
    {"LongitudeBelowMinus180",
     "2,-180.5,22.5,3,60,1,90",
     {{"longitude", FindingKind::kOutOfRange}, {"longitude", FindingKind::kNotIn24Bits}}},
    {"NegativeLatitude", "2,113.1,-33.86785,3,60,1,90", {{"latitude", FindingKind::kNotIn24Bits}}},
    {"LongitudePast24Bits",
     "2,167.77216,22.5,3,60,1,90",
     {{"longitude", FindingKind::kNotIn24Bits}}},
    {"Speed2560", "2,113.1,22.5,3,2560,1,90", {{"speed", FindingKind::kWrapsIn8Bits}}},
    {"NegativeSpeed", "2,113.1,22.5,3,-10,1,90", {{"speed", FindingKind::kWrapsIn8Bits}}},
    {"Type256", "2,113.1,22.5,256,60,1,90", {{"type", FindingKind::kWrapsIn8Bits}}},
    {"Heading360", "2,113.1,22.5,3,60,1,360", {{"heading", FindingKind::kOutOfRange}}},
    {"NegativeHeadingInMode2", "2,113.1,22.5,3,60,2,-90", {{"heading", FindingKind::kOutOfRange}}},
    {"ModeZeroWritten00",
     "2,113.1,22.5,3,60,00,90",
     {{"direction type", FindingKind::kModeNotExact}}},
    {"ModeTwoWrittenWithFraction",
     "2,113.1,22.5,3,60,2.0,90",
     {{"direction type", FindingKind::kModeNotExact}}},
    {"ModeTwoWithSpace",
     "2,113.1,22.5,3,60, 2,90",
     {{"direction type", FindingKind::kModeNotExact}}},
    {"ThreeFields", "2,114.0,23.0", {{"line", FindingKind::kFewFields}}},
    {"TrailingCommaLeavesAngle", "2,113.1,22.5,3,60,1,", {{"line", FindingKind::kFewFields}}},
    {"EighthField", "2,113.1,22.5,3,60,1,90,x", {{"line", FindingKind::kManyFields}}},
    {"EmptyLine", "", {{"line", FindingKind::kEmptyLine}}},
    {"SameId", "1,113.2,22.6,3,60,1,90", {{"id", FindingKind::kDuplicateId}}},
    {"SameIdOtherText", "1.9,113.2,22.6,3,60,1,90", {{"id", FindingKind::kDuplicateId}}},
    {"LateHeader", "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE", {{"line", FindingKind::kLateHeader}}},
};

class PlantedProblem : public ::testing::TestWithParam<PlantedCase> {};

// Compares the whole list, so an extra finding on either line fails as surely as a missing one.
TEST_P(PlantedProblem, IsTheOnlyFinding) {
    const PlantedCase& planted = GetParam();
    std::vector<Seen> expected;
    for (const auto& [field, kind] : planted.expected) {
        expected.emplace_back(2, field, kind);
    }
    EXPECT_EQ(Summarise(CheckLines({kCleanFirst, planted.line})), expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, PlantedProblem, ::testing::ValuesIn(kPlanted),
                         [](const auto& info) { return std::string(info.param.name); });

// Longitude 167.77215 becomes 16777215, the largest 24-bit value, and speed 2559 gives 255 tens.
// Latitude -0.000001 and speed -9.9 both cut to zero, so their signs are lost before anything can
// wrap.
TEST(PointListCheck, CleanListHasNoFindings) {
    // Limits that still encode faithfully, a header, the angle a mode-0 point does not use,
    // and the unusual but exact forms the parse reads in full.
    EXPECT_TRUE(CheckLines({
                               "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE",
                               "1,167.77215,90,255,2559,2,359",
                               "2,0,0,0,0,0,unused",
                               "-3,100,-0.000001,0,-9.9,1,0",
                               "+4,.5,5.,3,60,x,90",
                               "5,113.10000000000000001,0000000000000000022.5,3,60,1,90",
                           })
                    .empty());
}

TEST(PointListCheck, FollowsTheJobsAcrossHeadersAndFirstLines) {
    // An empty first line is a point of empty fields; an empty line after a header inherits
    // "IDX" and is skipped with it.
    EXPECT_EQ(Summarise(CheckLines({"", "IDX", "", "5,1,2"})),
              (std::vector<Seen>{{1, "line", FindingKind::kEmptyLine},
                                 {2, "line", FindingKind::kLateHeader},
                                 {4, "line", FindingKind::kFewFields}}));
}

TEST(PointListCheck, ChecksOnlyTheFieldsALineFills) {
    // The short line's inherited type "999" was reported on line 1 and is not reported again.
    EXPECT_EQ(Summarise(CheckLines({"1,113.1,22.5,999,60,1,90", "2,113.2,22.6"})),
              (std::vector<Seen>{{1, "type", FindingKind::kWrapsIn8Bits},
                                 {2, "line", FindingKind::kFewFields}}));
}

TEST(PointListCheck, DetailsSayWhatTheDeviceGets) {
    const auto findings = CheckLines({"7,113.1x,-33.86785,300,2600,1,45", "7,1,2"});
    std::vector<std::string> details;
    for (const auto& finding : findings) {
        details.push_back(finding.field + " " + finding.text + ": " + finding.detail);
    }
    EXPECT_EQ(
        details,
        (std::vector<std::string>{
            "longitude 113.1x: not a plain decimal number: read as 113.1",
            "latitude -33.86785: negative: the main record's 24 bits read 133.90432",
            "type 300: type outside 0..255: the record holds 44",
            "speed 2600: speed of 2560 or more, or -10 or less: the record holds 4 tens",
            "line 7,1,2: only 3 fields: type, speed, direction type, heading keep what earlier "
            "lines left in them",
            "id 7: identifier 7 is already used by an earlier point line",
        }));
}

TEST(CheckPointList, StreamsAFileAndCounts) {
    test::TempDir dir;
    // The byte order mark must not hide the header, nor the carriage returns spoil the last field;
    // either would add findings to the two expected.
    test::WriteFile(dir / "points.txt",
                    "\xEF\xBB\xBFIDX,a\r\n1,1,1,1,1,1,1\r\n1,1,1,1,1,1,1\r\n\n");
    CheckSummary summary;
    std::vector<Finding> findings;
    ASSERT_TRUE(test::Succeeded(CheckPointList(
        dir / "points.txt", [&](const Finding& finding) { findings.push_back(finding); },
        summary)));
    // The header and the empty last line count as lines too.
    EXPECT_EQ(summary.lines, 4u);
    EXPECT_EQ(summary.Findings(), 2u);
    EXPECT_EQ(summary.counts[static_cast<std::size_t>(FindingKind::kDuplicateId)], 1u);
    EXPECT_EQ(summary.counts[static_cast<std::size_t>(FindingKind::kEmptyLine)], 1u);

    // A file that cannot be opened is a failed Status with the path and the system's reason, not a
    // finding.
    const Status missing = CheckPointList(
        dir / "missing.txt", [](const Finding&) {}, summary);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.Message(),
              "Cannot open \"" + (dir / "missing.txt").string() + "\": No such file or directory");
}

}  // namespace
}  // namespace tarvelin

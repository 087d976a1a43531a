/*
 * Checks the conversion of a point list to Earth text, first for single lines and then for whole
 * files. The fixture gives each test its own folder and recording outlets, so that file content,
 * status texts, messages and progress positions can be compared after a run. Progress lives in an
 * estimate shared by the process, which is therefore finished before and after each test. The
 * failure tests build on the same fixture; two of them run the job in a child and get the verdict
 * back as a status number.
 */
#include "jobs/earth_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/progress.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/recording_outlets.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(EarthLineTest, RearrangesTheSlotsByteForByte) {
    // Slots are numbered 0 to 6 in input order and come out as 0-1-4-5-6(2,3). An empty slot still
    // leaves its separators, so five lone marks and a comma remain when all are empty. The s
    // suffix keeps the NUL in "c\0" as part of the slot.
    const struct {
        FieldSlots slots;
        std::string expected;
    } cases[] = {
        {{"7", "113.12345", "22.54321", "3", "60", "2", "90"},
         "7-113.12345-60-2-90(22.54321,3)\r\n"},
        {{"5", "", "1", "2", "", "0", ""}, "5---0-(1,2)\r\n"},
        {{}, "----(,)\r\n"},
        {{" a ", "b\r", "c\0"s, "\xE7\x82\xB9", "-", "(", ")"},
         " a -b\r---(-)(c\0,\xE7\x82\xB9)\r\n"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EarthLine(ViewsOf(c.slots)), c.expected);
    }
}

class ConvertToEarthTextTest : public ::testing::Test {
  protected:
    // A run left unfinished by another test in this process would otherwise shift the positions
    // recorded here.
    void SetUp() override { ProgressEstimate::Shared().Finish(); }
    void TearDown() override { ProgressEstimate::Shared().Finish(); }

    bool Convert(const fs::path& points, const fs::path& earth) {
        return ConvertToEarthText(points, earth, outlets_);
    }

    std::string SuccessStatus(const fs::path& earth) const {
        // The comma is the full-width character, not the ASCII one, and the comparison is by
        // bytes.
        return "data ok!，fileName:" + earth.string();
    }

    test::TempDir dir_;
    test::RecordingOutlets outlets_;
};

TEST_F(ConvertToEarthTextTest, WritesOneLinePerPointInInputOrder) {
    // Slots a line lacks keep the previous line's values: "8,114.0,23.0" takes over 3, 60, 2 and
    // 90, the blank line repeats that whole point, and "9,1,2," keeps the 3 despite its last
    // comma. A line starting with IDX is dropped, but lower-case idx is data. Fields past the
    // seventh are ignored, and the last line needs no line end.
    const auto points = dir_ / "points.txt";
    const auto earth = dir_ / "earth.txt";
    test::WriteFile(points,
                    "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\r\n"
                    "7,113.12345,22.54321,3,60,2,90\r\n"
                    "8,114.0,23.0\n"
                    "\n"
                    "9,1,2,\n"
                    "idx,1,2,3,4,5,6\n"
                    "IDX\n"
                    "1,2,3,4,5,6,7,8,9\n"
                    " a , b ,c,d\te,f,g,h");
    ASSERT_TRUE(Convert(points, earth));
    EXPECT_EQ(test::ReadFile(earth),
              "7-113.12345-60-2-90(22.54321,3)\r\n"
              "8-114.0-60-2-90(23.0,3)\r\n"
              "8-114.0-60-2-90(23.0,3)\r\n"
              "9-1-60-2-90(2,3)\r\n"
              "idx-1-4-5-6(2,3)\r\n"
              "1-2-5-6-7(3,4)\r\n"
              " a - b -f-g-h(c,d\te)\r\n");
    EXPECT_EQ(outlets_.statuses, std::vector<std::string>{SuccessStatus(earth)});
    // Nine input lines less the two that start with IDX leave seven steps.
    EXPECT_EQ(outlets_.positions.size(), 7u);
    EXPECT_TRUE(outlets_.messages.empty());
}

TEST_F(ConvertToEarthTextTest, SmallFiles) {
    // With no earlier line to repeat, missing slots are empty, so a lone line end gives "----(,)".
    // A blank line right after the header gives nothing. The byte order mark is removed at the
    // start of the file only; on a later line it stays part of the first slot.
    const struct {
        std::string points;
        std::string earth;
    } cases[] = {
        {"", ""},
        {"5,,1,2,,0,\n\n", "5---0-(1,2)\r\n5---0-(1,2)\r\n"},
        {"\n", "----(,)\r\n"},
        {"\xEF\xBB\xBFIDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\r\n\r\n1,2,3,4,5,6,7\r\n",
         "1-2-5-6-7(3,4)\r\n"},
        {"1,2,3,4,5,6,7\r\n\xEF\xBB\xBF"
         "8",
         "1-2-5-6-7(3,4)\r\n\xEF\xBB\xBF"
         "8-2-5-6-7(3,4)\r\n"},
    };
    const auto points = dir_ / "points.txt";
    const auto earth = dir_ / "earth.txt";
    for (const auto& c : cases) {
        // The outlets collect across all cases, so positions from an earlier one would spoil the
        // check for the empty file.
        outlets_.positions.clear();
        test::WriteFile(points, c.points);
        ASSERT_TRUE(Convert(points, earth));
        EXPECT_EQ(test::ReadFile(earth), c.earth) << testing::PrintToString(c.points);
        if (c.earth.empty()) {
            EXPECT_TRUE(outlets_.positions.empty());
        }
    }
}

TEST_F(ConvertToEarthTextTest, HeaderOnlyGivesAnEmptyFileThatReplacesTheOldOne) {
    const auto points = dir_ / "points.txt";
    const auto earth = dir_ / "earth.txt";
    // Longer than the new content, so bytes left over from the old file would show.
    test::WriteFile(earth, "an older and longer Earth text\r\n");
    test::WriteFile(points, "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\r\n");
    ASSERT_TRUE(Convert(points, earth));
    EXPECT_TRUE(fs::is_regular_file(earth));
    EXPECT_EQ(test::ReadFile(earth), "");
    EXPECT_EQ(outlets_.statuses, std::vector<std::string>{SuccessStatus(earth)});
    EXPECT_TRUE(outlets_.positions.empty());
}

// 32 bytes per line, as the estimate assumes; the header counts for the length, not as a step.
// The second run starts from an empty bar again and replaces the first run's file.
TEST_F(ConvertToEarthTextTest, ProgressFollowsTheWrittenLinesAndRestartsEachRun) {
    std::string content = "IDX,LON,LAT,TYPE,SPEED,DIR,ANGL\n";
    // Each line is 32 bytes, like the header, which is why its last name is cut to ANGL. The s
    // suffix makes this a string append; a char plus a plain literal would be pointer arithmetic.
    for (char id = '1'; id <= '9'; ++id) content += id + ",113.12345,22.54321,3,60,2,900\n"s;
    ASSERT_EQ(content.size(), 320u);
    const auto points = dir_ / "points.txt";
    const auto earth = dir_ / "earth.txt";
    test::WriteFile(points, content);

    // 320 bytes at 32 per line are estimated as 10 lines, so each written line adds 10. Nine are
    // written, because the header is in the length but takes no step, and the bar ends at 90.
    const std::vector<int> expected{10, 20, 30, 40, 50, 60, 70, 80, 90};
    ASSERT_TRUE(Convert(points, earth));
    EXPECT_EQ(outlets_.positions, expected);
    const std::string first = test::ReadFile(earth);

    outlets_.positions.clear();
    ASSERT_TRUE(Convert(points, earth));
    EXPECT_EQ(outlets_.positions, expected);
    EXPECT_EQ(test::ReadFile(earth), first);
    EXPECT_EQ(first.size(), 9 * "1-113.12345-60-2-900(22.54321,3)\r\n"s.size());
}

// Earth lines are gathered into large blocks: lines that straddle a block's end, and one far
// longer than a block, come out whole and in order, and short lines after a long one repeat its
// kept slots.
TEST_F(ConvertToEarthTextTest, LongLinesAcrossTheWriteBlocks) {
    std::string content;
    std::string expected;
    FieldSlots slots;
    // The expected text comes from the same SplitLine and EarthLine, with slots carried from line
    // to line as in the conversion. What is compared here is thus the gathering into blocks, not
    // the order of the slots.
    auto add = [&](const std::string& line) {
        content += line + "\n";
        SplitLine(line, slots);
        expected += EarthLine(ViewsOf(slots));
    };
    for (int i = 0; content.size() < 3'000'000; ++i) {
        // The changing length of the x run moves the line ends about, so that they meet the block
        // ends at varied offsets. The two-field line after it takes its other five slots from this
        // one.
        add(std::to_string(i) + "," + std::string(1000 + i % 7000, 'x') + ",2,3,4,5,6");
        add(std::to_string(i) + "," + std::to_string(i));
    }
    // This line leaves 3,500,000 bytes in two slots, and the two short lines below repeat both, so
    // each of the three writes more than that.
    add("big," + std::string(3'000'000, 'y') + ",22.5," + std::string(500'000, 't'));
    add("after");
    add("");
    const auto points = dir_ / "points.txt";
    const auto earth = dir_ / "earth.txt";
    test::WriteFile(points, content);
    ASSERT_TRUE(Convert(points, earth));
    const std::string written = test::ReadFile(earth);
    ASSERT_EQ(written.size(), expected.size());
    // Compared as a bool so that a mismatch does not print megabytes of text.
    EXPECT_TRUE(written == expected);
}

// Also under another name: the same file is found by device and inode.
TEST_F(ConvertToEarthTextTest, ThePointListItselfAsOutputIsRefused) {
    const auto points = dir_ / "points.txt";
    const std::string content = "1,113.1,22.5,3,60,2,90\n";
    test::WriteFile(points, content);
    // The relative target is resolved from the link's own folder, so it names the point list.
    // Comparing paths as text would miss this link and the hard link alike.
    std::filesystem::create_symlink("points.txt", dir_ / "link.txt");
    std::filesystem::create_hard_link(points, dir_ / "hard.txt");
    for (const auto& earth : {points, dir_ / "link.txt", dir_ / "hard.txt"}) {
        EXPECT_FALSE(Convert(points, earth)) << earth;
        // Checked after each attempt, as opening the list for writing before the comparison would
        // already have emptied it.
        EXPECT_EQ(test::ReadFile(points), content);
    }
}

// A failed conversion reports once, naming the file, and leaves every file as it was.
class EarthFailureTest : public ConvertToEarthTextTest {
  protected:
    void ExpectReportedFailure(bool result, const fs::path& named) {
        EXPECT_FALSE(result);
        // Exactly one message, and an ASSERT because the lines below index it. It ends this helper
        // only; the calling test goes on to its file checks.
        ASSERT_EQ(outlets_.messages.size(), 1u);
        EXPECT_EQ(outlets_.messages[0].caption, kApplicationTitle);
        EXPECT_NE(outlets_.messages[0].text.find(named.string()), std::string::npos)
            << outlets_.messages[0].text;
        for (const auto& status : outlets_.statuses) {
            EXPECT_EQ(status.find("data ok!"), std::string::npos) << status;
        }
    }

    // ExpectReportedFailure for a job run in a child: 0 when it failed as it should.
    int ReportedFailureCode(bool result, const fs::path& named) const {
        // A failed expectation in a child process would not reach the parent, so each broken
        // condition has its own number. The count is checked before the first message is read.
        if (result) return 1;
        if (outlets_.messages.size() != 1) return 2;
        if (outlets_.messages[0].text.find(named.string()) == std::string::npos) return 3;
        if (outlets_.messages[0].caption != kApplicationTitle) return 4;
        return 0;
    }

    // These may use dir_ because base class members are constructed before those of the derived
    // class.
    const fs::path points_ = dir_ / "points.txt";
    const fs::path earth_ = dir_ / "earth.txt";
    const std::string previous_ = "1-2-5-6-7(3,4)\r\n";
};

TEST_F(EarthFailureTest, MissingPointList) {
    test::WriteFile(earth_, previous_);
    const auto missing = dir_ / "missing.txt";
    ExpectReportedFailure(Convert(missing, earth_), missing);
    EXPECT_EQ(test::ReadFile(earth_), previous_);
    // The listing also shows that no temporary file stayed behind and that the missing list was
    // not created.
    EXPECT_EQ(test::FolderListing(dir_.Path()), (std::set<std::string>{"earth.txt"}));
}

TEST_F(EarthFailureTest, PointListIsAFolder) {
    test::WriteFile(earth_, previous_);
    const auto folder = dir_ / "folder";
    // On Linux a folder can be opened for reading and fails only at the read, so a successful open
    // does not yet mean there is a point list.
    fs::create_directory(folder);
    ExpectReportedFailure(Convert(folder, earth_), folder);
    EXPECT_EQ(test::ReadFile(earth_), previous_);
    EXPECT_EQ(test::FolderListing(dir_.Path()), (std::set<std::string>{"earth.txt", "folder"}));
}

TEST_F(EarthFailureTest, OutputFolderDoesNotExist) {
    test::WriteFile(points_, "1,2,3,4,5,6,7\n");
    // The message must name the whole output path, and the missing folder must not be created on
    // the way.
    const auto earth = dir_ / "nowhere" / "earth.txt";
    ExpectReportedFailure(Convert(points_, earth), earth);
    EXPECT_EQ(test::FolderListing(dir_.Path()), (std::set<std::string>{"points.txt"}));
}

TEST_F(EarthFailureTest, OutputIsAFolder) {
    test::WriteFile(points_, "1,2,3,4,5,6,7\n");
    const auto folder = dir_ / "folder";
    fs::create_directory(folder);
    ExpectReportedFailure(Convert(points_, folder), folder);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(EarthFailureTest, OutputFolderIsReadOnly) {
    test::WriteFile(points_, "1,2,3,4,5,6,7\n");
    const auto folder = dir_ / "locked";
    fs::create_directory(folder);
    const auto earth = folder / "earth.txt";
    test::WriteFile(earth, previous_);
    // Locked only after the old output is in it. Root is not bound by permission bits, hence the
    // run as an unprivileged user.
    fs::permissions(folder, test::kReadOnlyForAll);
    const auto run = test::RunAsUnprivilegedUser(
        dir_.Path(), [&] { return ReportedFailureCode(Convert(points_, earth), earth); });
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(test::ReadFile(earth), previous_);
    EXPECT_EQ(test::FolderListing(folder), (std::set<std::string>{"earth.txt"}));
}

// The child reports through its exit status: 0 only when the job failed as it should.
TEST_F(EarthFailureTest, WriteBeyondTheFileSizeLimit) {
    std::string content;
    for (int i = 0; i < 5000; ++i) content += std::to_string(i) + ",113.1,22.5,3,60,2,90\n";
    test::WriteFile(points_, content);
    test::WriteFile(earth_, previous_);
    // 5000 lines of at least 25 bytes make 125,000 or more, far past the limit, so the write fails
    // partway. Both files are written before the limit applies, and the old output must survive
    // whole.
    const int status = test::RunUnderFileSizeLimit(
        16384, [&] { return ReportedFailureCode(Convert(points_, earth_), earth_); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::ReadFile(earth_), previous_);
    EXPECT_EQ(test::FolderListing(dir_.Path()), (std::set<std::string>{"earth.txt", "points.txt"}));
}

}  // namespace
}  // namespace tarvelin

#include "point_list/point_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "point_list/point_source.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

using namespace std::string_literals;

// Each step splits one line into the slots left by the steps before it.
TEST(SplitLineTest, OverwritesOnlyTheSlotsALineFills) {
    const struct {
        std::string line;
        FieldSlots expected;
    } steps[] = {
        {"7,113.12345,22.54321,3,60,2,90", {"7", "113.12345", "22.54321", "3", "60", "2", "90"}},
        {"8,114.0,23.0", {"8", "114.0", "23.0", "3", "60", "2", "90"}},
        {"9,1,2,", {"9", "1", "2", "3", "60", "2", "90"}},
        {"9,,2", {"9", "", "2", "3", "60", "2", "90"}},
        {"", {"9", "", "2", "3", "60", "2", "90"}},
        {"solo", {"solo", "", "2", "3", "60", "2", "90"}},
        {",,,", {"", "", "", "3", "60", "2", "90"}},
        {",", {"", "", "", "3", "60", "2", "90"}},
        {" 1 , 2 ,\t3", {" 1 ", " 2 ", "\t3", "3", "60", "2", "90"}},
        {"a\0b,\r,\x1a"s, {"a\0b"s, "\r", "\x1a", "3", "60", "2", "90"}},
        {"1,2,3,4,5,6,7,8,9", {"1", "2", "3", "4", "5", "6", "7"}},
        {"a,b,c,d,e,f,g,", {"a", "b", "c", "d", "e", "f", "g"}},
        {"p,q,r,s,t,u,,v", {"p", "q", "r", "s", "t", "u", ""}},
        {"IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE",
         {"IDX", "LON", "LAT", "TYPE", "SPEED", "DIR", "ANGLE"}},
        {"5,1", {"5", "1", "LAT", "TYPE", "SPEED", "DIR", "ANGLE"}},
    };
    FieldSlots slots;
    for (const auto& step : steps) {
        SplitLine(step.line, slots);
        EXPECT_EQ(slots, step.expected) << "after \"" << step.line << '"';
    }
}

// Whatever the slots held before, the written line gives exactly its own back: an empty last
// slot and one ending in a CR need the comma that follows them.
TEST(AppendPointLineTest, ReadsBackAsItsSevenSlots) {
    const std::vector<FieldSlots> cases = {
        {"7", "113.12345", "22.54321", "3", "60", "2", "90"},
        {"5", "", "1", "2", "", "0", ""},
        {"", "", "", "", "", "", ""},
        {"1", "2", "3", "4", "5", "6", "90\r"},
        {" 1", "2 ", "\"3\"", "4", "5", "6", "\r"},
    };
    test::TempDir dir;
    for (const FieldSlots& slots : cases) {
        std::string text = "9,9,9,9,9,9,9\n";
        AppendPointLine(ViewsOf(slots), text);
        test::WriteFile(dir / "list.txt", text);
        PointListFile reader;
        ASSERT_TRUE(reader.Open(dir / "list.txt").Ok());
        PointLine line;
        ASSERT_TRUE(reader.Next(line) && reader.Next(line));
        EXPECT_EQ(line.slots, ViewsOf(slots)) << text;
    }
}

TEST(IsHeaderLineTest, MatchesExactlyIdx) {
    const struct {
        std::string line;
        bool header;
    } cases[] = {
        {"IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE", true},
        {"IDX", true},
        {"IDX,", true},
        {"idx,1,2,3,4,5,6", false},
        {"Idx", false},
        {"IDX ,1", false},
        {" IDX,1", false},
        {"IDXX,1", false},
        {"\xEF\xBB\xBFIDX,1", false},
        {"", false},
    };
    for (const auto& c : cases) {
        FieldSlots slots;
        SplitLine(c.line, slots);
        EXPECT_EQ(IsHeaderLine(slots[kId]), c.header) << '"' << c.line << '"';
    }
}

// An empty line repeats the previous line, so one right after a header is skipped as well.
TEST(IsHeaderLineTest, EmptyLineAfterHeaderStaysAHeader) {
    FieldSlots slots;
    SplitLine("IDX,LON", slots);
    SplitLine("", slots);
    EXPECT_TRUE(IsHeaderLine(slots[kId]));
}

class PointFileReaderTest : public ::testing::Test {
  protected:
    std::vector<std::string> ReadAll(const std::string& content) {
        const auto path = dir_ / "points.txt";
        test::WriteFile(path, content);
        PointFileReader reader;
        EXPECT_TRUE(test::Succeeded(reader.Open(path)));
        EXPECT_EQ(reader.Length(), content.size());
        std::vector<std::string> lines;
        std::string_view line;
        while (reader.ReadLine(line)) lines.emplace_back(line);
        EXPECT_TRUE(test::Succeeded(reader.ReadStatus()));
        return lines;
    }

    test::TempDir dir_;
};

TEST_F(PointFileReaderTest, SplitsLinesAtLfAndCrLfOnly) {
    using Lines = std::vector<std::string>;
    const struct {
        std::string content;
        Lines expected;
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"\n\r\n\n", {"", "", ""}},
        {"a\rb\n", {"a\rb"}},
        {"a\r\r\n", {"a\r"}},
        {"a\nb\r", {"a", "b\r"}},
        {"\r", {"\r"}},
        {"a\0b\x1a"
         "c\n\x1a"s,
         {"a\0b\x1a"
          "c"s,
          "\x1a"}},
        {"\xEF\xBB\xBFIDX,1\r\n2\n", {"IDX,1", "2"}},
        {"\xEF\xBB\xBF", {}},
        {"\xEF\xBB\xBF\n", {""}},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", {"\xEF\xBB\xBFx"}},
        {"\xEF\xBBx\n", {"\xEF\xBBx"}},
        {"x\n\xEF\xBB\xBFy\n", {"x", "\xEF\xBB\xBFy"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadAll(c.content), c.expected) << testing::PrintToString(c.content);
    }
}

// Short and long lines, and one far longer than any buffer, so that line ends and CR LF pairs
// fall on the buffer boundaries a reader is likely to use.
TEST_F(PointFileReaderTest, LinesOfAnyLengthSurviveBufferBoundaries) {
    std::string content;
    std::vector<std::string> expected;
    std::uint32_t seed = 12345;
    const std::string alphabet = ",7.\r\0x"s;
    auto addLine = [&](std::size_t length, const char* end) {
        std::string line;
        for (std::size_t i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            line += alphabet[(seed >> 16) % alphabet.size()];
        }
        // A CR that ends the line's data would join the terminator.
        if (!line.empty() && line.back() == '\r') line.back() = 'x';
        content += line + end;
        expected.push_back(line);
    };
    // Dense CR LF pairs: some CR is the last byte of a buffer, its LF the first of the next.
    for (std::size_t length = 0; content.size() < 1'000'000; length = (length + 1) % 3) {
        addLine(length, "\r\n");
    }
    for (std::size_t length = 0; content.size() < 1'600'000; length += 37) {
        addLine(length, length % 2 ? "\r\n" : "\n");
    }
    addLine(5'000'000, "\r\n");
    addLine(3, "");
    const auto lines = ReadAll(content);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i], expected[i]) << "line " << i;
    }
}

// A source hands out views into its read buffer; a slot that later lines leave alone must keep
// its text when that buffer moves on, or grows for a line longer than it.
TEST_F(PointFileReaderTest, KeptSlotsOutliveTheBufferTheyWereReadFrom) {
    std::string content;
    std::vector<std::string> lines;
    std::uint32_t seed = 777;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    // Many refills of a buffer that no longer grows, then one line that makes it grow.
    bool longAdded = false;
    while (content.size() < 2'000'000) {
        const bool longLine = !longAdded && content.size() > 1'500'000;
        longAdded = longAdded || longLine;
        std::string line;
        const std::uint32_t fields = longLine ? 7 : next(10);
        for (std::uint32_t field = 0; field < fields; ++field) {
            if (field > 0) line += ',';
            // Unique texts, so a view left on reused bytes shows.
            line += std::to_string(lines.size()) + ":" + std::to_string(field);
            if (longLine) line += std::string(300'000, 'w');
        }
        if (next(5) == 0) line += ',';
        content += line + (next(2) ? "\r\n" : "\n");
        lines.push_back(line);
    }
    const auto path = dir_ / "points.txt";
    test::WriteFile(path, content);

    PointListFile source;
    ASSERT_TRUE(test::Succeeded(source.Open(path)));
    PointLine line;
    FieldSlots expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(source.Next(line)) << "line " << i + 1;
        SplitLine(lines[i], expected);
        ASSERT_EQ(line.text, lines[i]);
        ASSERT_EQ(line.number, i + 1);
        ASSERT_EQ(line.slots, ViewsOf(expected)) << "line " << i + 1;
    }
    EXPECT_FALSE(source.Next(line));
    EXPECT_TRUE(test::Succeeded(source.ReadStatus()));
    EXPECT_EQ(line.slots, ViewsOf(expected)) << "after the end";
}

TEST_F(PointFileReaderTest, OpenReportsAMissingFileByName) {
    const auto path = dir_ / "missing.txt";
    PointFileReader reader;
    const Status opened = reader.Open(path);
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.Message().find(path.string()), std::string::npos) << opened.Message();
    EXPECT_NE(opened.Message().find("No such file or directory"), std::string::npos)
        << opened.Message();
}

// A folder opens like a file on Linux; its first read must fail, naming it, not end quietly.
TEST_F(PointFileReaderTest, ReadingAFolderFailsWithItsName) {
    PointFileReader reader;
    std::string_view line;
    Status status = reader.Open(dir_.Path());
    if (status) {
        EXPECT_FALSE(reader.ReadLine(line));
        status = reader.ReadStatus();
        ASSERT_FALSE(status);
    }
    EXPECT_NE(status.Message().find(dir_.Path().string()), std::string::npos) << status.Message();
}

}  // namespace
}  // namespace tarvelin

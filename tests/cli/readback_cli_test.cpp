/*
 * Checks the commands that read data back: dump prints a finished package, and check lists what is
 * odd in a point list. The dump tests build a package with the writer itself or through the
 * package command, then compare the printed table, in one case with records recomputed from the
 * point list by StagedEncodings. Others damage a file or hide its companion to see how the fault
 * is reported. The check tests pin the wording of findings, their line numbers and the exit
 * statuses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/decimal_value.h"
#include "core/number_text.h"
#include "device/package_writer.h"
#include "device/record_encoding.h"
#include "jobs/import_rows.h"
#include "tests/support/run_cli.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

using test::ProcessResult;
using test::ReadFile;
using test::RunCli;
using test::TempDir;
using test::WriteFile;

// Two records: one plain, one with a negative latitude, a longitude past 24 bits, a negative
// heading and a speed and type cut to 8 bits.
void WriteSmallPackage(const std::filesystem::path& path) {
    // The writer is used in a fixed order: open, headers, records, commit. The companion
    // GpsData16Bit.bin appears beside the given path. A failed ASSERT_TRUE returns from this
    // helper only, not from the calling test.
    PackageWriter writer;
    ASSERT_TRUE(test::Succeeded(writer.Open(path)));
    writer.WriteHeaders({2024, 1, 31});
    // Fields are id, latitude, longitude, speed, heading, type, which is not the column order of a
    // point list.
    writer.Write(EncodeRecord(PointRow{"7", "22.54321", "113.12345", "60", "90", "3"}));
    // Latitude truncates to -3386784, whose low 24 bits are 13390432. Longitude 16777216 is
    // exactly 2^24, so its low 24 bits are 0. Speed 2600 becomes 260, cut to 4; type 300 is cut to
    // 44. Heading -90 is halved to -45, held as 211 and shown doubled as 422.
    writer.Write(EncodeRecord(PointRow{"-5", "-33.86785", "167.77216", "2600", "-90", "300"}));
    ASSERT_TRUE(test::Succeeded(writer.Commit()));
}

TEST(DumpCommand, PrintsDateCountAndAlignedRecords) {
    TempDir dir;
    WriteSmallPackage(dir / "dog.bin");
    const auto result = RunCli({"dump", (dir / "dog.bin").string()});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out,
              "date: 20240131\n"
              "records: 2\n"
              "    index     latitude    longitude     lat24     lon24 heading speed/10 type"
              "          id\n"
              "        0     22.54321    113.12345   2254321  11312345      90        6    3"
              "           7\n"
              "        1    -33.86784    167.77216  13390432         0     422        4   44"
              "          -5\n");
}

TEST(DumpCommand, CsvKeepsStandardOutputToTheTable) {
    TempDir dir;
    WriteSmallPackage(dir / "dog.bin");
    // Moved away from its usual name, the companion can be found only through --companion.
    std::filesystem::rename(dir / "GpsData16Bit.bin", dir / "elsewhere.bin");
    const auto result = RunCli({"dump", (dir / "dog.bin").string(), "--csv", "--companion",
                                (dir / "elsewhere.bin").string()});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out,
              "index,latitude,longitude,lat24,lon24,heading,speed/10,type,id\n"
              "0,22.54321,113.12345,2254321,11312345,90,6,3,7\n"
              "1,-33.86784,167.77216,13390432,0,422,4,44,-5\n");
    // Date and count move to standard error with --csv, so that the redirected table holds nothing
    // but rows.
    EXPECT_EQ(result.err, "date: 20240131\nrecords: 2\n");
}

TEST(DumpCommand, LayoutFaultFailsWithItsOffset) {
    TempDir dir;
    WriteSmallPackage(dir / "dog.bin");
    std::string bytes = ReadFile(dir / "dog.bin");
    // Records of nine bytes start at offset 512, so this is byte 6 of the second one, at 512 + 9 +
    // 6 = 527. It held 211, so zero is a real change, and the companion still has the old value to
    // compare with.
    bytes[512 + 9 + 6] = 0;  // the second record's half angle
    WriteFile(dir / "dog.bin", bytes);

    const auto result = RunCli({"dump", (dir / "dog.bin").string(), "--csv"});
    EXPECT_EQ(result.exitStatus, 1);
    // Rows before the fault have already been printed; only the exit status and the error text
    // tell that the table is incomplete.
    EXPECT_EQ(result.out,
              "index,latitude,longitude,lat24,lon24,heading,speed/10,type,id\n"
              "0,22.54321,113.12345,2254321,11312345,90,6,3,7\n");
    EXPECT_NE(result.err.find("Layout fault in \"" + (dir / "dog.bin").string() +
                              "\" at offset 527: record 1 has 0x00 where record 1 of"),
              std::string::npos)
        << result.err;

    const auto missing = RunCli({"dump", (dir / "none.bin").string()});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("Cannot open"), std::string::npos) << missing.err;
}

// A point list given to dump is named for what it is, with or without a companion beside it.
TEST(DumpCommand, FileWithoutADatedHeaderIsNoPackage) {
    TempDir dir;
    const auto points = dir / "points.txt";
    WriteFile(points, "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n7,113.12345,22.54321,3,60,2,90\n");
    // The second round puts a companion beside the list by writing a small package there. The
    // message must stay the same and never mention the companion, since the list itself is the
    // mistake.
    for (const bool withCompanion : {false, true}) {
        if (withCompanion) {
            WriteSmallPackage(dir / "dog.bin");
        }
        const auto result = RunCli({"dump", points.string()});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("\"" + points.string() + "\" at offset 0: no dated header"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.err.find("GpsData16Bit.bin"), std::string::npos) << result.err;
    }
    // All four characters fit a date, so the fault lies at offset 4, where the file ends; the list
    // above failed on its first letter, at offset 0.
    WriteFile(points, "2024");
    EXPECT_NE(RunCli({"dump", points.string()}).err.find("at offset 4: no dated header"),
              std::string::npos);
}

// The staged rows of a point list in the order the export reads them back: by latitude as a
// number, rows of equal latitude in the order they were inserted.
std::vector<PackageRecord> StagedEncodings(const std::string& points) {
    // Follows the import step by step with the library's own functions, so the expected rows do
    // not depend on the store or on the package file.
    RowBlock staged;
    // Declared outside the loop on purpose: a line with few fields keeps what earlier lines left
    // in the remaining slots.
    FieldSlots slots;
    HeadingList headings;
    std::istringstream lines(points);
    for (std::string line; std::getline(lines, line);) {
        SplitLine(line, slots);
        // The line has to be split first, because a header is recognised by its id field.
        if (!IsHeaderLine(slots[kId])) {
            AddPointRows(ViewsOf(slots), headings, staged);
        }
    }
    std::vector<PointRow> rows;
    for (std::size_t i = 0; i < staged.Rows(); ++i) {
        rows.push_back(staged.Row(i));
    }
    // The sort must be stable, or rows of equal latitude could change places. Comparing numbers
    // matters too: as text, "9.5" would sort after "22.0".
    std::stable_sort(rows.begin(), rows.end(), [](const PointRow& a, const PointRow& b) {
        return DecimalValue(a.Latit) < DecimalValue(b.Latit);
    });
    std::vector<PackageRecord> records;
    for (const PointRow& row : rows) {
        records.push_back(EncodeRecord(row));
    }
    return records;
}

TEST(DumpCommand, ShowsWhatThePackageJobStaged) {
    TempDir dir;
    const std::string points =
        "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n"
        "1,113.0,23.0,1,60,1,0\n"
        "2,113.0,22.0,1,60,2,90\n"
        "3,114.5,-33.86785,7,2600,0,\n"
        "4,167.77216,22.0\n"
        "\n";
    WriteFile(dir / "points.txt", points);
    const auto db = (dir / "staging.db").string();
    ASSERT_EQ(RunCli({"init-db", db}).exitStatus, 0);
    const auto packaged = RunCli({"package", (dir / "points.txt").string(),
                                  (dir / "dog.bin").string(), "--date", "20231105", "--db", db});
    ASSERT_EQ(packaged.exitStatus, 0) << packaged.err;

    std::string expected = "index,latitude,longitude,lat24,lon24,heading,speed/10,type,id\n";
    std::uint64_t index = 0;
    for (const auto& record : StagedEncodings(points)) {
        // The cast to unsigned comes before the mask, so a negative count gives its two's
        // complement bits.
        const auto low24 = [](std::int32_t value) {
            return std::uint64_t{static_cast<std::uint32_t>(value) & 0xFFFFFFu};
        };
        // The degrees come from the full 32-bit counts and the next two columns from their low 24
        // bits. The heading is twice the stored half angle, so an odd heading such as 45 cannot be
        // printed as it was given. The casts pick the integer overloads of DecimalText.
        expected += DecimalText(index++) + "," + DegreesText(record.lat) + "," +
                    DegreesText(record.lon) + "," + DecimalText(low24(record.lat)) + "," +
                    DecimalText(low24(record.lon)) + "," +
                    DecimalText(std::uint64_t{2u * record.halfAngle}) + "," +
                    DecimalText(std::uint64_t{record.speed}) + "," +
                    DecimalText(std::uint64_t{record.type}) + "," +
                    DecimalText(std::int64_t{record.id}) + "\n";
    }
    const auto dumped = RunCli({"dump", (dir / "dog.bin").string(), "--csv"});
    EXPECT_EQ(dumped.exitStatus, 0) << dumped.err;
    // Thirty records also carry the reader past the first full group of 28, after which the main
    // file has four extra bytes.
    EXPECT_EQ(dumped.err, "date: 20231105\nrecords: 30\n");
    EXPECT_EQ(dumped.out, expected);
}

TEST(CheckCommand, ReportsEachFindingAndASummary) {
    TempDir dir;
    const std::string points = (dir / "points.txt").string();
    WriteFile(points,
              "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n"
              "7,113.12345,22.54321,3,60,2,90\n"
              "8,113.1\x1b,22.5,3,60,1,90\n"
              "7,113.1,22.5,3,60,1,90\n");
    const auto result = RunCli({"check", points});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out,
              points + ":3: longitude \"113.1\\x1b\": not a plain decimal number: read as 113.1\n" +
                  points + ":4: id \"7\": identifier 7 is already used by an earlier point line\n" +
                  points + ": 4 lines, 2 findings (1 not a number, 1 duplicate id)\n");
    EXPECT_EQ(result.err, "");
}

// Each outcome has its own exit status, so a script can tell a clean list from a lost one.
TEST(CheckCommand, ExitStatusTellsCleanFoundUsageAndUnreadable) {
    TempDir dir;
    const std::string points = (dir / "points.txt").string();
    // The one-field header counts as a line but is not reported for having few fields.
    WriteFile(points, "IDX\n7,113.12345,22.54321,3,60,2,90\n");
    const auto clean = RunCli({"check", points});
    EXPECT_EQ(clean.exitStatus, 0) << clean.err;
    EXPECT_EQ(clean.out, points + ": 2 lines, no findings\n");

    const std::string one = (dir / "one.txt").string();
    // The last line has no line feed and is still counted. Its negative latitude does not fit an
    // unsigned 24-bit field.
    WriteFile(one, "7,113.12345,-22.54321,3,60,2,90");
    const auto found = RunCli({"check", one});
    EXPECT_EQ(found.exitStatus, 1);
    EXPECT_NE(found.out.find(one + ": 1 line, 1 finding (1 not in 24 bits)\n"), std::string::npos)
        << found.out;

    // Status 2 is for a wrong command line: no file named, or an unknown option.
    EXPECT_EQ(RunCli({"check"}).exitStatus, 2);
    EXPECT_EQ(RunCli({"check", points, "--no-such-option"}).exitStatus, 2);

    const auto missing = RunCli({"check", (dir / "none.txt").string()});
    EXPECT_EQ(missing.exitStatus, 3);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err,
              "Cannot open \"" + (dir / "none.txt").string() + "\": No such file or directory\n");
    // A directory has a valid path but cannot be read as a list, so it shares status 3 with a
    // missing file.
    EXPECT_EQ(RunCli({"check", dir.Path().string()}).exitStatus, 3);
}

// A binary file read as a list has fields of megabytes: a finding quotes their start.
TEST(CheckCommand, QuotesTheStartOfALongField) {
    TempDir dir;
    const std::string points = (dir / "blob.txt").string();
    // 58 bytes followed by a three-byte character put that character on bytes 59 to 61, across a
    // limit of 60.
    const std::string start(58, 'x');
    // The first field has 58 + 3 + 3000000 = 3000061 bytes, the length quoted in the finding.
    WriteFile(points,
              start + "\xe7\x82\xb9" + std::string(3'000'000, 'y') + ",113,22,3,60,1,90\n1,2\n");
    const auto result = RunCli({"check", points});
    EXPECT_EQ(result.exitStatus, 1);
    // Cut before the character that the 60th byte would split.
    EXPECT_EQ(result.out, points + ":1: id \"" + start +
                              "\"... (3000061 bytes): not a plain decimal number: read as 0\n" +
                              points +
                              ":2: line \"1,2\": only 2 fields: latitude, type, speed, "
                              "direction type, heading keep what earlier lines left in them\n" +
                              points + ": 2 lines, 2 findings (1 not a number, 1 few fields)\n");
    const std::string one = (dir / "one.txt").string();
    // Checks the singular "field", and that longitude joins the list of kept fields when only the
    // id is given.
    WriteFile(one, "7\n");
    EXPECT_NE(RunCli({"check", one}).out.find(":1: line \"7\": only 1 field: longitude,"),
              std::string::npos);
}

TEST(ReadbackCommands, HelpShowsAnExample) {
    for (const char* command : {"dump", "check"}) {
        const auto result = RunCli({command, "--help"});
        EXPECT_EQ(result.exitStatus, 0) << command;
        EXPECT_NE(result.out.find("Example:\n  tarvelin-cli " + std::string(command)),
                  std::string::npos)
            << result.out;
    }
}

}  // namespace
}  // namespace tarvelin

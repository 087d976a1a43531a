#include "jobs/packaging_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/row_block.h"
#include "device/record_encoding.h"
#include "jobs/import_rows.h"
#include "jobs/messages.h"
#include "tests/support/recording_outlets.h"
#include "tests/support/staging_store.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using Message = test::RecordingOutlets::Message;

constexpr PackageDate kDate{2024, 2, 29};
const std::vector<std::string> kAllStatuses = {
    "Start to insert GPS data...", "DataShift，Please Wait......", "Delete for data......"};

// A file of one 23-byte line: the estimate, started from zero, puts the bar at
// trunc(50 - (23 - 32) / 23 x 50) = 69, and the end of the export at 100.
constexpr const char* kOneLine = "3,114.0,30.0,1,60,1,45\n";
const std::vector<int> kOneLinePositions = {69, 100};

std::string Bytes(const auto& array) { return std::string(array.begin(), array.end()); }

struct Package {
    std::string main;
    std::string companion;
};

// The two files for `rows` in this order, built from the encoder alone.
Package Expected(const RowBlock& rows) {
    Package package{Bytes(HeaderBlock(kDate)), Bytes(HeaderBlock(kDate))};
    for (std::size_t i = 0; i < rows.Rows(); ++i) {
        const PackageRecord record = EncodeRecord(rows.Row(i));
        package.main += Bytes(MainRecordBytes(record));
        package.companion += Bytes(CompanionRecordBytes(record));
        if ((i + 1) % kRecordsPerGroup == 0) {
            package.main.append(kGroupPadding, '\0');
        }
    }
    package.main.append(kTrailerSize, '\xff');
    if (package.main.size() < kFillerThreshold) {
        package.main.append(kFillerBlocks * 512, '\xff');
    }
    package.companion.append(kTrailerSize, '\xff');
    return package;
}

// Adds the rows of one point line, as the import makes them.
void AddRowsOf(const std::string& line, RowBlock& rows) {
    FieldViews slots;
    HeadingList headings;
    SplitLine(line, slots);
    AddPointRows(slots, headings, rows);
}

class PackagingRunTest : public ::testing::Test {
  protected:
    PackagingRunTest() { cursor.Open(database, staging::kSelectAll); }

    bool Run(const std::string& pointList) {
        test::WriteFile(points, pointList);
        return RunPackaging(database, cursor, outlets, points, package, kDate);
    }

    Package Written() const {
        return {test::ReadFile(package), test::ReadFile(store.folder / "GpsData16Bit.bin")};
    }

    void WritePreviousPackage() const {
        test::WriteFile(package, "previous main");
        test::WriteFile(store.folder / "GpsData16Bit.bin", "previous companion");
    }

    void ExpectPreviousPackage() const {
        EXPECT_EQ(test::ReadFile(package), "previous main");
        EXPECT_EQ(test::ReadFile(store.folder / "GpsData16Bit.bin"), "previous companion");
    }

    test::StagingStore store;
    staging::StagingDatabase database{store.file};
    staging::TableCursor cursor;
    test::RecordingOutlets outlets;
    fs::path points = store.folder / "points.txt";
    fs::path package = store.folder / "dog.bin";
};

TEST_F(PackagingRunTest, MixedListComesOutInNumericLatitudeOrder) {
    const std::vector<std::string> lines = {
        "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE", "1,113.0,23.0,1,60,1,0",
        "2,113.0,22.0,1,60,1,10",           "3,113.5,-5.5,2,120,0,77",
        "4,114.0,100.25,1,30,2,10",         "5,151.2093,-33.86785,3,45,1,5",
        "6,114.2,22.0,1,50,2,350",          "7,114.3,9.5,1,10,1,7",
        "8,114.4,-100.5,1,10,1,8",          "9,114.5,22.00,1,10,1,9",
    };
    std::string list;
    for (const auto& line : lines) {
        list += line + "\r\n";
    }
    ASSERT_TRUE(Run(list));

    RowBlock order;
    for (const int line : {8, 5, 3, 7, 2, 6, 9, 1, 4}) {
        AddRowsOf(lines[line], order);
    }
    ASSERT_EQ(order.Rows(), 19u);
    const Package expected = Expected(order);
    const Package written = Written();
    EXPECT_EQ(written.main, expected.main);
    EXPECT_EQ(written.companion, expected.companion);

    EXPECT_EQ(outlets.statuses, kAllStatuses);
    EXPECT_TRUE(outlets.messages.empty());
    ASSERT_EQ(outlets.positions.size(), lines.size() + 1);
    EXPECT_EQ(outlets.positions.back(), 100);
    EXPECT_TRUE(store.Rows().empty());
}

// Pairs one unit in the last place apart that SQLite's own text-to-real conversion reads as
// equal: it drops digits past the 19th, misrounds a 17-digit text near a midpoint, and reads a
// subnormal as 0. The larger of each pair goes in first, so only the decimal value puts the
// smaller one ahead.
TEST_F(PackagingRunTest, LatitudesFollowTheirDecimalValueWhereSQLiteReadsThemAlike) {
    const std::vector<std::string> lines = {
        "1,113.0,36.745752455481,1,60,1,0",
        "2,113.0,36.745752455480996,1,60,1,0",
        "3,113.0,-40.998103410157682,1,60,1,0",
        "4,113.0,-40.998103410157686,1,60,1,0",
        "5,113.0,22.50000999999999784506599098676815629005432128906251,1,60,1,0",
        "6,113.0,22.500009999999996,1,60,1,0",
        "7,113.0,2.4703282292062328e-324,1,60,1,0",
        "8,113.0,0,1,60,1,0",
    };
    std::string list;
    for (const auto& line : lines) {
        list += line + "\n";
    }
    ASSERT_TRUE(Run(list));
    RowBlock order;
    for (const int line : {3, 2, 7, 6, 5, 4, 1, 0}) {
        AddRowsOf(lines[line], order);
    }
    const Package expected = Expected(order);
    const Package written = Written();
    EXPECT_TRUE(written.main == expected.main);
    EXPECT_TRUE(written.companion == expected.companion);
}

// Stores made by hand rather than by init-db: SQL matches names without regard to case, and a
// table without rowid is ordered by the latitude alone (one row per point, as ties there come
// in key order).
TEST_F(PackagingRunTest, StoresOfOtherShapesArePackagedAlike) {
    const std::string list =
        "1,113.0,23.0,1,60,1,0\n2,113.0,-5.5,1,60,1,10\n3,113.0,22.0,1,60,1,20\n";
    RowBlock order;
    for (const char* line :
         {"2,113.0,-5.5,1,60,1,10", "3,113.0,22.0,1,60,1,20", "1,113.0,23.0,1,60,1,0"}) {
        AddRowsOf(line, order);
    }
    const Package expected = Expected(order);
    for (const char* table : {
             "CREATE TABLE DemoTable (ID TEXT, latit TEXT, LONIT TEXT, speet TEXT, ANGLE TEXT, "
             "tyPE TEXT)",
             "CREATE TABLE DemoTable (Id TEXT, Latit TEXT, Lonit TEXT, Speet TEXT, Angle TEXT, "
             "Type TEXT, PRIMARY KEY (Id, Angle)) WITHOUT ROWID",
         }) {
        store.Execute(std::string("DROP TABLE DemoTable; ") + table);
        outlets = {};
        ASSERT_TRUE(Run(list)) << table;
        EXPECT_TRUE(outlets.messages.empty()) << table;
        const Package written = Written();
        EXPECT_TRUE(written.main == expected.main) << table;
        EXPECT_TRUE(written.companion == expected.companion) << table;
        EXPECT_TRUE(store.Rows().empty()) << table;
    }
}

// A run that read no point says so after the package is in place, and succeeds.
TEST_F(PackagingRunTest, HeaderOnlyListGivesAnEmptyPackageAndTheDeleteMessage) {
    const std::string noPoint = std::string(messages::kNoPointBefore) + "\"" + points.string() +
                                "\"" + messages::kNoPointAfter;
    for (const char* list :
         {"IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n", "", "IDX,LON,LAT\r1,113.0,23.0,1,60,2,90\r"}) {
        WritePreviousPackage();
        outlets = {};
        ASSERT_TRUE(Run(list)) << list;
        EXPECT_EQ(outlets.messages, (std::vector<Message>{{"Data Delete！", kApplicationTitle},
                                                          {noPoint, kApplicationTitle}}));
        EXPECT_EQ(outlets.statuses, kAllStatuses);
        const Package written = Written();
        EXPECT_EQ(written.main, Expected({}).main);
        EXPECT_EQ(written.companion, Expected({}).companion);
    }
}

TEST_F(PackagingRunTest, SecondRunPackagesOnlyItsOwnPoints) {
    ASSERT_TRUE(Run("1,113.0,23.0,1,60,2,90\n2,113.0,22.0,1,60,1,0\n"));
    cursor.Close();  // the second run must not rely on the cursor the first one left
    outlets = {};
    ASSERT_TRUE(Run(kOneLine));
    RowBlock oneLine;
    AddRowsOf(kOneLine, oneLine);
    EXPECT_EQ(Written().main, Expected(oneLine).main);
    EXPECT_EQ(outlets.positions, kOneLinePositions);
}

// A trigger that refuses one row stands for any row the store rejects. ABORT undoes the one
// insert; ROLLBACK takes the whole transaction with it, so the run must stop writing at once.
TEST_F(PackagingRunTest, RefusedRowFailsTheRunAndKeepsEverythingAsItWas) {
    const struct {
        const char* raise;
        std::vector<std::string> statuses;
    } cases[] = {
        {"ABORT", kAllStatuses},
        {"ROLLBACK", {kAllStatuses[0]}},
    };
    for (const auto& c : cases) {
        store.Execute(
            "DROP TRIGGER IF EXISTS no3; DELETE FROM DemoTable;"
            "INSERT INTO DemoTable VALUES ('old', '1.0', '2.0', '0', '0', '0');"
            "CREATE TRIGGER no3 BEFORE INSERT ON DemoTable WHEN NEW.Id = '3' "
            "BEGIN SELECT RAISE(" +
            std::string(c.raise) + ", 'no 3'); END");
        WritePreviousPackage();
        outlets = {};
        EXPECT_FALSE(Run("1,113.0,23.0,1,60,1,0\n3,113.0,22.0,1,60,1,0\n4,113.0,21.0,1,60,2,0\n"))
            << c.raise;
        EXPECT_EQ(outlets.messages, (std::vector<Message>{{"no 3", kApplicationTitle}})) << c.raise;
        EXPECT_EQ(outlets.statuses, c.statuses) << c.raise;
        ExpectPreviousPackage();
        EXPECT_EQ(store.Rows(), (std::vector<std::string>{"old|1.0|2.0|0|0|0"})) << c.raise;
        EXPECT_FALSE(database.InTransaction());
    }
}

// Rows go to the store many at a time, yet the outlets see what they would if each row went
// alone: every line's progress step, then what its rows cause, then the next line's step. A
// ROLLBACK ends the run at the first refused row, right after its own line's step.
TEST_F(PackagingRunTest, RefusedRowsInTheMiddleOfAGroupAreReportedBetweenTheirLinesSteps) {
    // One row a line, but two for line 40, both refused, among the first group's rows.
    std::string list;
    for (int line = 1; line <= 100; ++line) {
        list += std::to_string(line) + ",113.0,22.0,1,60," + (line == 40 ? "2" : "1") + ",0\n";
    }
    for (const std::string raise : {"ABORT", "ROLLBACK"}) {
        store.Execute(
            "DROP TRIGGER IF EXISTS no40; CREATE TRIGGER no40 BEFORE INSERT ON DemoTable "
            "WHEN NEW.Id = '40' BEGIN SELECT RAISE(" +
            raise + ", 'no 40'); END");
        outlets = {};
        EXPECT_FALSE(Run(list)) << raise;
        const bool stops = raise == "ROLLBACK";
        ASSERT_EQ(outlets.positions.size(), stops ? 40u : 101u) << raise;
        std::vector<std::string> expected = {"status: " + kAllStatuses[0]};
        for (std::size_t line = 0; line < outlets.positions.size() && line < 100; ++line) {
            expected.push_back("progress: " + std::to_string(outlets.positions[line]));
            if (line == 39) {
                expected.push_back("message: no 40");
                if (!stops) {
                    expected.push_back("message: no 40");
                }
            }
        }
        if (!stops) {
            expected.insert(expected.end(), {"status: " + kAllStatuses[1], "progress: 100",
                                             "status: " + kAllStatuses[2]});
        }
        EXPECT_EQ(outlets.events, expected) << raise;
        EXPECT_TRUE(store.Rows().empty()) << raise;
    }
}

TEST_F(PackagingRunTest, StoreHeldByAnotherProcessIsReportedAndNothingIsLost) {
    WritePreviousPackage();
    staging::StagingDatabase other(store.file);
    other.Execute("BEGIN IMMEDIATE; INSERT INTO DemoTable (Id) VALUES ('theirs')");
    EXPECT_FALSE(Run("1,113.0,23.0,1,60,1,0\n"));
    EXPECT_EQ(outlets.messages, (std::vector<Message>{{"database is locked", kApplicationTitle}}));
    ExpectPreviousPackage();
    other.Commit();
    EXPECT_EQ(store.Rows(), (std::vector<std::string>{"theirs|||||"}));
}

TEST_F(PackagingRunTest, UnreadablePointListOrUnwritablePackageStopsTheRun) {
    store.Execute("INSERT INTO DemoTable VALUES ('old', '1.0', '2.0', '0', '0', '0')");
    EXPECT_FALSE(
        RunPackaging(database, cursor, outlets, store.folder / "missing.txt", package, kDate));
    ASSERT_EQ(outlets.messages.size(), 1u);
    EXPECT_NE(outlets.messages[0].text.find("missing.txt"), std::string::npos);
    EXPECT_EQ(outlets.messages[0].caption, kApplicationTitle);
    EXPECT_TRUE(outlets.statuses.empty());
    EXPECT_FALSE(fs::exists(package));

    outlets = {};
    package = store.folder / "no-such-folder" / "dog.bin";
    EXPECT_FALSE(Run("1,113.0,23.0,1,60,1,0\n"));
    ASSERT_EQ(outlets.messages.size(), 1u);
    EXPECT_NE(outlets.messages[0].text.find(package.string()), std::string::npos)
        << outlets.messages[0].text;
    EXPECT_EQ(store.Rows(), (std::vector<std::string>{"old|1.0|2.0|0|0|0"}));

    // A stopped run leaves the estimate at zero, as a finished one does.
    outlets = {};
    package = store.folder / "dog.bin";
    ASSERT_TRUE(Run(kOneLine));
    EXPECT_EQ(outlets.positions, kOneLinePositions);
}

TEST_F(PackagingRunTest, StoreWithoutDemoTableIsReportedOnceAndFails) {
    WritePreviousPackage();
    store.Execute("DROP TABLE DemoTable");
    // A store-wide fault ends the run at once: one message, not one per row.
    EXPECT_FALSE(Run("1,113.0,23.0,1,60,2,0\n2,113.0,22.0,1,60,0,0\n"));
    ASSERT_EQ(outlets.messages.size(), 1u);
    EXPECT_EQ(outlets.messages[0].text, "no such table: DemoTable");
    EXPECT_EQ(outlets.messages[0].caption, kApplicationTitle);
    EXPECT_EQ(outlets.statuses, std::vector<std::string>{"Start to insert GPS data..."});
    ExpectPreviousPackage();
}

}  // namespace
}  // namespace tarvelin

#include "staging/table_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/decimal_value.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"
#include "tests/support/staging_store.h"

namespace tarvelin::staging {
namespace {

using Row = std::array<std::string, 6>;  // Id, Latit, Lonit, Speet, Angle, Type

class TableCursorTest : public ::testing::Test {
  protected:
    // Adds the rows in one call; each failure is kept as "<row>: <text>", and `goOn` is the
    // answer to it.
    bool Add(const std::vector<Row>& rows, bool goOn = true) {
        std::vector<std::string_view> values;
        for (const Row& row : rows) {
            values.insert(values.end(), row.begin(), row.end());
        }
        return cursor.AddRows(values.data(), rows.size(),
                              [&](std::size_t row, const StagingError& e) {
                                  failures.push_back(std::to_string(row) + ": " + e.what());
                                  return goOn;
                              });
    }

    // Two rows are refused, each on its own with `reason`, and the table stays empty.
    void ExpectEachRowRefused(const std::string& reason) {
        failures.clear();
        EXPECT_TRUE(Add(Numbered(2)));
        EXPECT_EQ(failures, (std::vector<std::string>{"0: " + reason, "1: " + reason}));
        cursor.Open(database, kSelectAll);
        EXPECT_TRUE(cursor.BOF());
    }

    // Rows 1 to `count` with their number as Id and "t" as Type.
    static std::vector<Row> Numbered(int count) {
        std::vector<Row> rows;
        for (int id = 1; id <= count; ++id) {
            rows.push_back({std::to_string(id), "", "", "", "", "t"});
        }
        return rows;
    }

    // Latit and Id of every row of `statement`, in the order the cursor walks them.
    std::vector<std::string> Walk(const std::string& statement) {
        cursor.Open(database, statement);
        std::vector<std::string> seen;
        if (!cursor.BOF()) {
            cursor.MoveFirst();
        }
        while (!cursor.Eof()) {
            const PointRow row = cursor.CollectRow();
            seen.push_back(std::string(row.Latit) + "#" + std::string(row.Id));
            cursor.MoveNext();
        }
        return seen;
    }

    test::StagingStore store;
    StagingDatabase database{store.file};
    TableCursor cursor;
    std::vector<std::string> failures;
};

TEST_F(TableCursorTest, EmptyTableOpensAtBothEnds) {
    cursor.Open(database, kSelectAll);
    EXPECT_TRUE(cursor.IsOpen());
    EXPECT_TRUE(cursor.BOF());
    EXPECT_TRUE(cursor.Eof());
    EXPECT_THROW(cursor.MoveFirst(), StagingError);
    EXPECT_THROW(cursor.CollectRow(), StagingError);
}

TEST_F(TableCursorTest, ValuesComeBackAsTheBytesThatWentIn) {
    const std::string awkward = std::string("a\0b", 3) + "\xff\xfe,\"'; DROP TABLE DemoTable;--";
    cursor.Open(database, kSelectAll);
    EXPECT_TRUE(Add({{awkward, "22.54321", " 113.10 ", "", "1e400", "0x10"}}));
    EXPECT_TRUE(failures.empty());
    store.Execute("INSERT INTO DemoTable (Id) VALUES ('2')");  // the other columns stay null

    cursor.Open(database, kSelectAll);
    ASSERT_FALSE(cursor.BOF());
    cursor.MoveFirst();
    EXPECT_EQ(cursor.CollectRow().Id, awkward);
    EXPECT_EQ(cursor.CollectRow().Lonit, " 113.10 ");
    EXPECT_EQ(cursor.CollectRow().Speet, "");
    EXPECT_EQ(cursor.CollectRow().Angle, "1e400");
    EXPECT_EQ(cursor.CollectRow().Type, "0x10");
    cursor.MoveNext();
    EXPECT_EQ(cursor.CollectRow().Id, "2");
    EXPECT_EQ(cursor.CollectRow().Latit, "");
    cursor.MoveNext();
    EXPECT_TRUE(cursor.Eof());
    EXPECT_FALSE(cursor.BOF());
    EXPECT_THROW(cursor.MoveNext(), StagingError);

    // Stored as text, never as a blob or a number, so triggers and comparisons see text.
    store.Execute(
        "CREATE TABLE Kinds AS SELECT typeof(Id) || typeof(Latit) || typeof(Type) AS k, "
        "length(CAST(Id AS BLOB)) AS n FROM DemoTable WHERE rowid = 1");
    cursor.Open(database,
                "SELECT k AS Id, n AS Latit, 0 AS Lonit, 0 AS Speet, 0 AS Angle, 0 AS Type "
                "FROM Kinds");
    EXPECT_EQ(cursor.CollectRow().Id, "texttexttext");
    EXPECT_EQ(cursor.CollectRow().Latit, std::to_string(awkward.size()));
}

TEST_F(TableCursorTest, MoveFirstReturnsToTheStartAfterAWalk) {
    store.Execute("INSERT INTO DemoTable (Id) VALUES ('1'), ('2')");
    cursor.Open(database, kSelectAll);
    cursor.MoveNext();
    cursor.MoveNext();
    ASSERT_TRUE(cursor.Eof());
    cursor.MoveFirst();
    EXPECT_FALSE(cursor.Eof());
    EXPECT_EQ(cursor.CollectRow().Id, "1");
}

// A null Latit reads as the empty text the export collects for it, so it sorts as 0.
TEST_F(TableCursorTest, OrderedStatementSortsByNumberAndKeepsTiesInInsertOrder) {
    cursor.Open(database, kSelectAll);
    const char* rows[][2] = {
        {"23.0", "a"}, {"100.5", "b"}, {"9.5", "c"}, {"-33.86785", "d"}, {"22.0", "e"},
        {"-100", "f"}, {"22.00", "g"}, {"", "h"},    {"22", "i"},        {" 5", "j"},
    };
    for (const auto& [latit, id] : rows) {
        Add({{id, latit, "", "", "", ""}});
    }
    store.Execute("INSERT INTO DemoTable (Id) VALUES ('k')");
    const std::vector<std::string> order = {"-100#f", "-33.86785#d", "#h",     "#k",
                                            " 5#j",   "9.5#c",       "22.0#e", "22.00#g",
                                            "22#i",   "23.0#a",      "100.5#b"};
    EXPECT_EQ(Walk(SelectByLatitude(database, DecimalKey)), order);
    // Defined once, it may be asked for again while a statement still runs.
    cursor.Open(database, kSelectAll);
    EXPECT_EQ(Walk(SelectByLatitude(database, DecimalKey)), order);
}

TEST_F(TableCursorTest, DeleteEmptiesTheTableAndLeavesTheCursorClosed) {
    store.Execute("INSERT INTO DemoTable (Id) VALUES ('1'), ('2')");
    cursor.Open(database, kDeleteAll);
    EXPECT_FALSE(cursor.IsOpen());
    EXPECT_TRUE(store.Rows().empty());
}

TEST_F(TableCursorTest, AClosedCursorRefusesEverythingButOpen) {
    const auto code = [](auto call) {
        try {
            call();
        } catch (const StagingError& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    EXPECT_EQ(code([&] { cursor.BOF(); }), "Unknown error 0x15");
    EXPECT_EQ(code([&] { cursor.Eof(); }), "Unknown error 0x15");
    EXPECT_EQ(code([&] { cursor.MoveNext(); }), "Unknown error 0x15");
    EXPECT_EQ(code([&] { cursor.Open(database, "SELECT * FROM NoSuchTable"); }),
              "no such table: NoSuchTable");
    EXPECT_FALSE(cursor.IsOpen());
    ExpectEachRowRefused("Unknown error 0x15");
}

// By name as SQL matches names: in any order, ASCII letters in any case, other bytes exact.
TEST_F(TableCursorTest, RowsGoToTheTablesColumnsByNameAndAMissingOneRefusesEach) {
    const auto makeTable = [&](const std::string& columns) {
        cursor.Close();
        store.Execute("DROP TABLE DemoTable; CREATE TABLE DemoTable (" + columns + ")");
        cursor.Open(database, kSelectAll);
    };
    for (const char* columns :
         {"Type TEXT, Angle TEXT, Speet TEXT, Lonit TEXT, Latit TEXT, Id TEXT",
          "ID TEXT, latit TEXT, LONIT TEXT, speet TEXT, ANGLE TEXT, tyPE TEXT"}) {
        makeTable(columns);
        EXPECT_TRUE(Add({{"1", "2", "3", "4", "5", "6"}})) << columns;
        EXPECT_TRUE(failures.empty()) << columns;
        EXPECT_EQ(store.Rows(), (std::vector<std::string>{"1|2|3|4|5|6"})) << columns;
        cursor.Open(database, kSelectAll);
        EXPECT_EQ(cursor.CollectRow().Latit, "2") << columns;
    }
    const struct {
        const char* columns;
        const char* missing;
    } refusals[] = {
        {"Id TEXT, Latit TEXT", "Lonit"},
        {"\xc3\x8d"
         "d TEXT, Latit TEXT, Lonit TEXT, Speet TEXT, Angle TEXT, Type TEXT",
         "Id"},
    };
    for (const auto& r : refusals) {
        makeTable(r.columns);
        ExpectEachRowRefused(std::string("no such column: ") + r.missing);
    }
}

// Rows go out many to a statement; a refusal of some of them shows that each row still stands
// alone. FAIL keeps the rows a statement made before the refused one, so where the schema allows
// it a group that is sent again must first be undone, or those rows would come twice (and here
// be refused as duplicates).
TEST_F(TableCursorTest, RowsSucceedOrFailOneByOneInRowOrder) {
    const std::string table =
        "DROP TABLE DemoTable; CREATE TABLE DemoTable (Id TEXT, Latit TEXT, Lonit TEXT, "
        "Speet TEXT, Angle TEXT, Type TEXT";
    const std::string trigger =
        "CREATE TRIGGER refuse BEFORE INSERT ON DemoTable WHEN NEW.Type = 'no' BEGIN SELECT ";
    const std::string unique = "UNIQUE constraint failed: DemoTable.Id";
    const struct {
        std::string schema;
        std::string failure;  // none: the rows are dropped without a word
    } cases[] = {
        {table + ")", ""},
        {table + "); " + trigger + "RAISE(ABORT, 'no'); END", "no"},
        {table + "); " + trigger + "RAISE(FAIL, 'no'); END", "no"},
        {table + "); " + trigger + "RAISE(IGNORE); END", ""},
        // No trigger: SQLite's own undo of the statement is all a group needs.
        {table + " CHECK (Type <> 'no'))", "CHECK constraint failed: Type <> 'no'"},
        {table + ", UNIQUE (Id) ON CONFLICT ABORT)", unique},
        {table + ", UNIQUE (Id) ON CONFLICT FAIL)", unique},
        {table + ", UNIQUE (Id) ON CONFLICT IGNORE)", ""},
    };
    // Refused rows in the first group, two side by side in the second, one in the remainder.
    // Each repeats the first row's Id, and is marked "no".
    std::vector<Row> rows = Numbered(150);
    std::vector<std::size_t> refused;
    for (const std::size_t i : {2, 69, 70, 148}) {
        rows[i] = {"1", "", "", "", "", "no"};
        refused.push_back(i);
    }
    for (const auto& c : cases) {
        store.Execute(c.schema);
        std::vector<std::string> expected;
        std::vector<std::string> kept;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const bool refusedRow = std::find(refused.begin(), refused.end(), i) != refused.end();
            if (refusedRow && !c.failure.empty()) {
                expected.push_back(std::to_string(i) + ": " + c.failure);
            }
            if (!refusedRow || c.schema == table + ")") {
                kept.push_back(rows[i][0] + "|||||" + rows[i][5]);
            }
        }
        cursor.Open(database, kSelectAll);
        failures.clear();
        EXPECT_TRUE(Add(rows));
        EXPECT_EQ(failures, expected) << c.schema;
        EXPECT_EQ(store.Rows(), kept) << c.schema;
    }
}

TEST_F(TableCursorTest, GivingUpOnARowDropsTheRest) {
    const struct {
        const char* raise;
        bool goOn;  // what the failure handler answers
        const char* failure;
    } cases[] = {{"ABORT", false, "39: no 40"},
                 // The transaction went with the refusal: nothing more may be sent, whatever
                 // the handler says.
                 {"ROLLBACK", true, "39: no 40"}};
    for (const auto& c : cases) {
        store.Execute(
            "DROP TRIGGER IF EXISTS refuse; "
            "CREATE TRIGGER refuse BEFORE INSERT ON DemoTable WHEN NEW.Id = '40' "
            "BEGIN SELECT RAISE(" +
            std::string(c.raise) + ", 'no 40'); END");
        database.Begin();
        cursor.Open(database, kSelectAll);
        failures.clear();
        EXPECT_FALSE(Add(Numbered(200), c.goOn)) << c.raise;
        EXPECT_EQ(failures, (std::vector<std::string>{c.failure})) << c.raise;
        if (database.InTransaction()) {
            // Only the rows before the refused one went in.
            database.Commit();
            EXPECT_EQ(store.Rows().size(), 39u) << c.raise;
        } else {
            EXPECT_TRUE(store.Rows().empty()) << c.raise;
        }
        store.Execute("DELETE FROM DemoTable");
    }
}

}  // namespace
}  // namespace tarvelin::staging

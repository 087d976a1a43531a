#include "staging/table_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "staging/staging_database.h"
#include "staging/staging_error.h"
#include "tests/staging/staging_store.h"

namespace tarvelin::staging {
namespace {

class TableCursorTest : public ::testing::Test {
  protected:
    void Insert(const std::vector<std::pair<std::string, std::string>>& values) {
        cursor.AddNew();
        for (const auto& [column, text] : values) {
            cursor.Collect(column, text);
        }
        cursor.Update();
    }

    // Latit and Id of every row of `statement`, in the order the cursor walks them.
    std::vector<std::string> Walk(const char* statement) {
        cursor.Open(database, statement);
        std::vector<std::string> seen;
        if (!cursor.BOF()) {
            cursor.MoveFirst();
        }
        while (!cursor.Eof()) {
            seen.push_back(cursor.Collect("Latit") + "#" + cursor.Collect("Id"));
            cursor.MoveNext();
        }
        return seen;
    }

    test::StagingStore store;
    StagingDatabase database{store.file};
    TableCursor cursor;
};

TEST_F(TableCursorTest, EmptyTableOpensAtBothEnds) {
    cursor.Open(database, kSelectAll);
    EXPECT_TRUE(cursor.IsOpen());
    EXPECT_TRUE(cursor.BOF());
    EXPECT_TRUE(cursor.Eof());
    EXPECT_THROW(cursor.MoveFirst(), StagingError);
    EXPECT_THROW(cursor.Collect("Id"), StagingError);
}

TEST_F(TableCursorTest, ValuesComeBackAsTheBytesThatWentIn) {
    const std::string awkward = std::string("a\0b", 3) + "\xff\xfe,\"'; DROP TABLE DemoTable;--";
    cursor.Open(database, kSelectAll);
    Insert({{"Id", awkward},
            {"Latit", "22.54321"},
            {"Lonit", " 113.10 "},
            {"Speet", ""},
            {"Angle", "1e400"},
            {"Type", "0x10"}});
    Insert({{"Id", "2"}});  // the other columns stay null

    cursor.Open(database, kSelectAll);
    ASSERT_FALSE(cursor.BOF());
    cursor.MoveFirst();
    EXPECT_EQ(cursor.Collect("Id"), awkward);
    EXPECT_EQ(cursor.Collect("Lonit"), " 113.10 ");
    EXPECT_EQ(cursor.Collect("Speet"), "");
    EXPECT_EQ(cursor.Collect("Angle"), "1e400");
    EXPECT_EQ(cursor.Collect("Type"), "0x10");
    cursor.MoveNext();
    EXPECT_EQ(cursor.Collect("Id"), "2");
    EXPECT_EQ(cursor.Collect("Latit"), "");
    cursor.MoveNext();
    EXPECT_TRUE(cursor.Eof());
    EXPECT_FALSE(cursor.BOF());
    EXPECT_THROW(cursor.MoveNext(), StagingError);

    // Stored as text, never as a blob or a number, so triggers and comparisons see text.
    store.Execute(
        "CREATE TABLE Kinds AS SELECT typeof(Id) || typeof(Latit) || typeof(Type) AS k, "
        "length(CAST(Id AS BLOB)) AS n FROM DemoTable WHERE rowid = 1");
    cursor.Open(database, "SELECT k, n FROM Kinds");
    EXPECT_EQ(cursor.Collect("k"), "texttexttext");
    EXPECT_EQ(cursor.Collect("n"), std::to_string(awkward.size()));
}

TEST_F(TableCursorTest, MoveFirstReturnsToTheStartAfterAWalk) {
    store.Execute("INSERT INTO DemoTable (Id) VALUES ('1'), ('2')");
    cursor.Open(database, kSelectAll);
    cursor.MoveNext();
    cursor.MoveNext();
    ASSERT_TRUE(cursor.Eof());
    cursor.MoveFirst();
    EXPECT_FALSE(cursor.Eof());
    EXPECT_EQ(cursor.Collect("Id"), "1");
}

TEST_F(TableCursorTest, OrderedStatementSortsByNumberAndKeepsTiesInInsertOrder) {
    cursor.Open(database, kSelectAll);
    const char* rows[][2] = {
        {"23.0", "a"}, {"100.5", "b"}, {"9.5", "c"}, {"-33.86785", "d"}, {"22.0", "e"},
        {"-100", "f"}, {"22.00", "g"}, {"", "h"},    {"22", "i"},        {" 5", "j"},
    };
    for (const auto& [latit, id] : rows) {
        Insert({{"Id", id}, {"Latit", latit}});
    }
    EXPECT_EQ(Walk(kSelectByLatitude),
              (std::vector<std::string>{"-100#f", "-33.86785#d", "#h", " 5#j", "9.5#c", "22.0#e",
                                        "22.00#g", "22#i", "23.0#a", "100.5#b"}));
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
    EXPECT_EQ(code([&] { cursor.AddNew(); }), "Unknown error 0x15");
    EXPECT_EQ(code([&] { cursor.Open(database, "SELECT * FROM NoSuchTable"); }),
              "no such table: NoSuchTable");
    EXPECT_FALSE(cursor.IsOpen());
    cursor.Open(database, kSelectAll);
    EXPECT_TRUE(cursor.BOF());
}

TEST_F(TableCursorTest, ColumnsOutsideTheTableAreRefusedAndTheRowIsDropped) {
    cursor.Open(database, kSelectAll);
    for (const char* column : {"Nope", "id", "Id\") VALUES ('x');--", "rowid"}) {
        cursor.AddNew();
        cursor.Collect("Id", "1");
        EXPECT_THROW(cursor.Collect(column, "x"), StagingError) << column;
    }
    // Update without AddNew: the row above is not retried.
    EXPECT_THROW(cursor.Update(), StagingError);
    EXPECT_TRUE(store.Rows().empty());
}

TEST_F(TableCursorTest, AFailedInsertLeavesTheCursorReadyForTheNextRow) {
    store.Execute(
        "CREATE TRIGGER no3 BEFORE INSERT ON DemoTable WHEN NEW.Id = '3' "
        "BEGIN SELECT RAISE(ABORT, 'no 3'); END");
    cursor.Open(database, kSelectAll);
    for (const char* id : {"1", "3", "4"}) {
        try {
            Insert({{"Id", id}, {"Type", "t"}});
        } catch (const StagingError& e) {
            EXPECT_STREQ(e.what(), "no 3");
        }
    }
    // The columns in another order take a statement of their own.
    Insert({{"Type", "u"}, {"Id", "5"}});
    EXPECT_EQ(store.Rows(), (std::vector<std::string>{"1|||||t", "4|||||t", "5|||||u"}));
}

// Held rows go out many to a statement; a trigger that refuses some of them shows that each
// row still stands alone. FAIL keeps the rows a statement made before the refused one, so a
// group that is sent again must first be undone, or those rows would come twice.
TEST_F(TableCursorTest, HeldRowsSucceedOrFailOneByOneInRowOrder) {
    // Refused rows in the first group, two side by side in the second, one in the remainder.
    const std::vector<std::string> refusedIds = {"3", "70", "71", "149"};
    for (const std::string raise : {"ABORT", "FAIL", "IGNORE"}) {
        const bool ignored = raise == "IGNORE";
        store.Execute("DELETE FROM DemoTable");
        for (const std::string& id : refusedIds) {
            store.Execute("DROP TRIGGER IF EXISTS refuse" + id + "; CREATE TRIGGER refuse" + id +
                          " BEFORE INSERT ON DemoTable WHEN NEW.Id = '" + id +
                          "' BEGIN SELECT RAISE(" + raise + (ignored ? "" : ", 'no " + id + "'") +
                          "); END");
        }
        cursor.Open(database, kSelectAll);
        std::vector<std::string> failures;
        cursor.HoldRows([&](const StagingError& e) {
            failures.push_back(e.what());
            return true;
        });
        std::vector<std::string> kept;
        std::vector<std::string> refused;
        for (int id = 1; id <= 150; ++id) {
            const std::string text = std::to_string(id);
            cursor.AddNew();
            cursor.Collect("Id", text);
            cursor.Collect("Type", "t");
            EXPECT_TRUE(cursor.Update());
            if (std::find(refusedIds.begin(), refusedIds.end(), text) == refusedIds.end()) {
                kept.push_back(text + "|||||t");
            } else if (!ignored) {
                refused.push_back("no " + text);
            }
        }
        EXPECT_TRUE(cursor.SendHeldRows());
        EXPECT_EQ(failures, refused) << raise;
        EXPECT_EQ(store.Rows(), kept) << raise;
    }
}

TEST_F(TableCursorTest, HeldRowFailuresOfEveryKindComeInRowOrder) {
    store.Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON DemoTable WHEN NEW.Id = '2' "
        "BEGIN SELECT RAISE(ABORT, 'no 2'); END");
    cursor.Open(database, kSelectAll);
    std::vector<std::string> failures;
    const auto record = [&](const StagingError& e) {
        failures.push_back(e.what());
        return true;
    };
    cursor.HoldRows(record);
    // The refused row waits among the held ones; the row naming no column of the table fails
    // at once, yet is reported after it.
    const std::pair<const char*, const char*> rows[] = {
        {"Id", "1"}, {"Id", "2"}, {"Nope", "x"}, {"Type", "t"}};
    for (const auto& [column, text] : rows) {
        cursor.AddNew();
        cursor.Collect(column, text);
        EXPECT_TRUE(cursor.Update());
    }
    EXPECT_TRUE(cursor.SendHeldRows());
    EXPECT_EQ(failures, (std::vector<std::string>{"no 2", "no such column: Nope"}));
    EXPECT_EQ(store.Rows(), (std::vector<std::string>{"1|||||", "|||||t"}));

    // A closed cursor refuses every row, each on its own.
    cursor.Close();
    failures.clear();
    cursor.HoldRows(record);
    for (int i = 0; i < 2; ++i) {
        cursor.AddNew();
        cursor.Collect("Id", "x");
        EXPECT_TRUE(cursor.Update());
    }
    EXPECT_TRUE(cursor.SendHeldRows());
    EXPECT_EQ(failures, (std::vector<std::string>{"Unknown error 0x15", "Unknown error 0x15"}));
}

TEST_F(TableCursorTest, GivingUpOnAHeldRowDropsTheRest) {
    const struct {
        const char* raise;
        bool goOn;  // what the failure handler answers
    } cases[] = {{"ABORT", false}, {"ROLLBACK", true}};
    for (const auto& c : cases) {
        store.Execute(
            "DROP TRIGGER IF EXISTS refuse; "
            "CREATE TRIGGER refuse BEFORE INSERT ON DemoTable WHEN NEW.Id = '40' "
            "BEGIN SELECT RAISE(" +
            std::string(c.raise) + ", 'no 40'); END");
        database.Begin();
        cursor.Open(database, kSelectAll);
        std::vector<std::string> failures;
        cursor.HoldRows([&](const StagingError& e) {
            failures.push_back(e.what());
            return c.goOn;
        });
        bool goOn = true;
        int sent = 0;
        while (goOn && sent < 200) {
            cursor.AddNew();
            cursor.Collect("Id", std::to_string(++sent));
            goOn = cursor.Update();
        }
        EXPECT_FALSE(goOn) << c.raise;
        EXPECT_LT(sent, 200) << c.raise;
        EXPECT_EQ(failures, (std::vector<std::string>{"no 40"})) << c.raise;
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

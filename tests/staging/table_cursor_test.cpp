#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "staging/staging_database.h"
#include "staging/staging_error.h"
#include "staging/table_cursor.h"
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
    Insert({{"Id", awkward}, {"Latit", "22.54321"}, {"Lonit", " 113.10 "}, {"Speet", ""},
            {"Angle", "1e400"}, {"Type", "0x10"}});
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
        {"23.0", "a"}, {"100.5", "b"}, {"9.5", "c"},   {"-33.86785", "d"}, {"22.0", "e"},
        {"-100", "f"}, {"22.00", "g"}, {"", "h"},      {"22", "i"},        {" 5", "j"},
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
    EXPECT_EQ(store.Rows(),
              (std::vector<std::string>{"1|||||t", "4|||||t", "5|||||u"}));
}

}  // namespace
}  // namespace tarvelin::staging

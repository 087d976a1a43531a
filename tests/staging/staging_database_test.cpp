#include "staging/staging_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "staging/staging_error.h"
#include "staging/table_cursor.h"
#include "tests/support/staging_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged_user.h"

namespace tarvelin::staging {
namespace {

namespace fs = std::filesystem;

// A successful open is closed again when the try block ends, and "(opened)" matches none of the
// expected errors, so an unwanted success fails the caller's comparison.
std::string OpenError(const fs::path& file) {
    try {
        StagingDatabase database(file);
    } catch (const StagingError& e) {
        return e.what();
    }
    return "(opened)";
}

TEST(StagingErrorTest, FallsBackToTheResultCodeWhenSQLiteHasNoText) {
    EXPECT_STREQ(StagingError(5, "database is locked").what(), "database is locked");
    EXPECT_STREQ(StagingError(21, "").what(), "Unknown error 0x15");
    EXPECT_STREQ(StagingError(0x80004005, "").what(), "Unknown error 0x80004005");
    // The code is printed as an unsigned 32-bit value without padding: 21 gives 0x15, and -1 gives
    // 0xFFFFFFFF, not a minus sign.
    EXPECT_STREQ(StagingError(-1, "").what(), "Unknown error 0xFFFFFFFF");
    EXPECT_EQ(StagingError(21, "").ResultCode(), 21);
}

TEST(StagingDatabaseTest, OpenFailsAtOnceForWhatIsNoUsableStore) {
    test::TempDir folder;
    // 18 bytes of text plus 600 of filler exceed SQLite's 100-byte file header, so the content is
    // what gets rejected, not a short file.
    test::WriteFile(folder / "text.mdb", "IDX,LON,LAT\n1,2,3\n" + std::string(600, 'x'));
    fs::create_directory(folder / "folder.mdb");
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"missing.mdb", "unable to open database file"},
        {"text.mdb", "file is not a database"},
        {"folder.mdb", "unable to open database file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OpenError(folder / c.name), c.error) << c.name;
    }
    EXPECT_FALSE(fs::exists(folder / "missing.mdb")) << "opening must never create the store";
    EXPECT_EQ(test::ReadFile(folder / "text.mdb").substr(0, 4), "IDX,");
}

TEST(StagingDatabaseTest, OpenRefusesAStoreItCannotWrite) {
    test::StagingStore store;
    fs::permissions(store.file,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Root is not bound by permission bits, so the open must run as another user. The lambda
    // reports through its return value: 0 for the expected text, 1 for anything else.
    const auto run = test::RunAsUnprivilegedUser(store.folder.Path(), [&] {
        return OpenError(store.file) == "attempt to write a readonly database" ? 0 : 1;
    });
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.status, 0);
}

TEST(StagingDatabaseTest, CreateMakesAnEmptyTextTableAndRefusesAnyExistingFile) {
    test::StagingStore store;
    {
        StagingDatabase database(store.file);
        // Declared after the database, so the statement is destroyed before the connection it runs
        // on.
        auto columns =
            database.Prepare("SELECT name || ' ' || type FROM pragma_table_info('DemoTable')");
        std::string described;
        std::string_view column;
        while (columns.Step() && columns.Text(0, column)) {
            described += std::string(column) + ",";
        }
        EXPECT_EQ(described, "Id TEXT,Latit TEXT,Lonit TEXT,Speet TEXT,Angle TEXT,Type TEXT,");
    }
    EXPECT_TRUE(store.Rows().empty());

    test::WriteFile(store.folder / "precious.mdb", "not mine");
    // The relative target resolves against the link's own folder, so writing through the link
    // would hit precious.mdb.
    fs::create_symlink("precious.mdb", store.folder / "link.mdb");
    for (const char* name : {"GpsData.mdb", "precious.mdb", "link.mdb"}) {
        const fs::path file = store.folder / name;
        try {
            StagingDatabase::Create(file);
            ADD_FAILURE() << name << " was overwritten";
        } catch (const StagingError& e) {
            EXPECT_EQ(e.what(), "Cannot create \"" + file.string() + "\": File exists");
        }
    }
    EXPECT_EQ(test::ReadFile(store.folder / "precious.mdb"), "not mine");
    EXPECT_NO_THROW(StagingDatabase{store.file});
}

TEST(StagingDatabaseTest, CreateInAMissingFolderLeavesNothing) {
    test::TempDir folder;
    // Create must not make the missing parent folder either; the emptiness check below would find
    // it.
    EXPECT_THROW(StagingDatabase::Create(folder / "no" / "GpsData.mdb"), StagingError);
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

TEST(StagingDatabaseTest, RollbackUndoesTheRunAndCloseEndsTheConnection) {
    test::StagingStore store;
    StagingDatabase database(store.file);
    TableCursor cursor;
    cursor.Open(database, kSelectAll);
    database.Begin();
    EXPECT_TRUE(database.InTransaction());
    const std::string_view row[] = {"1", "", "", "", "", ""};
    EXPECT_TRUE(cursor.AddRows(row, 1, [](std::size_t, const StagingError&) { return false; }));
    database.Rollback();
    EXPECT_FALSE(database.InTransaction());
    // Rows() uses another connection, which sees only committed data; with the transaction already
    // over, an empty result means the insert is gone.
    EXPECT_TRUE(store.Rows().empty());

    // The cursor is still open on this connection when it closes.
    database.Close();
    EXPECT_FALSE(database.IsOpen());
    EXPECT_THROW(database.Begin(), StagingError);
    EXPECT_THROW(cursor.Open(database, kSelectAll), StagingError);
}

}  // namespace
}  // namespace tarvelin::staging

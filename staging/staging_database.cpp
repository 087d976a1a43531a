#include "staging/staging_database.h"

#include <SQLiteCpp/Database.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "staging/sqlite_call.h"
#include "staging/staging_error.h"

namespace tarvelin::staging {

namespace {

// Long enough to ride out another process's short transaction, short enough that a user
// waiting on a store held for good soon sees "database is locked".
constexpr int kBusyTimeoutMs = 3000;

constexpr const char* kCreateTable =
    "CREATE TABLE DemoTable (Id TEXT, Latit TEXT, Lonit TEXT, Speet TEXT, Angle TEXT, Type TEXT)";

StagingError CreateError(const std::filesystem::path& file, int resultCode, int errnum) {
    return StagingError(resultCode,
                        "Cannot create \"" + file.string() + "\": " + std::strerror(errnum));
}

}  // namespace

StagingDatabase::StagingDatabase(const std::filesystem::path& file) {
    SqliteCall([&] {
        // One thread uses a connection, so SQLite's own locking of every call is not needed.
        database_ = std::make_shared<SQLite::Database>(
            file, SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX, kBusyTimeoutMs);
        // SQLite reads the file only when it first needs to; reading the schema now makes a
        // file that is no database fail here rather than in the middle of a run.
        database_->exec("SELECT count(*) FROM sqlite_schema");
        // A killed run is undone from the rollback journal, which the kernel keeps whether or
        // not it reached the disk, so the syncs matter only if the machine itself goes down;
        // the table holds nothing between runs that the point list cannot give again.
        database_->exec("PRAGMA synchronous = OFF");
        // Helper threads for the sort behind the ordered export.
        database_->exec("PRAGMA threads = 4");
    });
    // Without write permission SQLite quietly opens read-only; every insert would fail later.
    if (sqlite3_db_readonly(database_->getHandle(), "main") == 1) {
        database_.reset();
        throw StagingError(SQLITE_READONLY, sqlite3_errstr(SQLITE_READONLY));
    }
}

StagingDatabase::~StagingDatabase() { Rollback(); }

bool StagingDatabase::IsOpen() const { return database_ != nullptr; }

void StagingDatabase::Close() {
    Rollback();
    database_.reset();
}

void StagingDatabase::Begin() {
    // IMMEDIATE takes the write lock now, so a store held by another process is refused before
    // any work is done rather than at the first insert.
    SqliteCall([&] { Handle().exec("BEGIN IMMEDIATE"); });
}

void StagingDatabase::Commit() {
    SqliteCall([&] { Handle().exec("COMMIT"); });
}

void StagingDatabase::Rollback() {
    if (database_ && InTransaction()) {
        sqlite3_exec(database_->getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

bool StagingDatabase::InTransaction() const {
    return database_ && sqlite3_get_autocommit(database_->getHandle()) == 0;
}

SQLite::Database& StagingDatabase::Handle() { return *Connection(); }

std::shared_ptr<SQLite::Database> StagingDatabase::Connection() {
    if (!database_) {
        throw StagingError(SQLITE_MISUSE, "");
    }
    return database_;
}

void StagingDatabase::Create(const std::filesystem::path& file) {
    // O_EXCL: the file is ours only if this call made it, so nothing existing is ever touched.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw CreateError(file, SQLITE_CANTOPEN, errno);
    }
    if (::close(fd) != 0) {
        const int errnum = errno;
        ::unlink(file.c_str());
        throw CreateError(file, SQLITE_IOERR, errnum);
    }
    try {
        SqliteCall([&] {
            SQLite::Database database(file, SQLite::OPEN_READWRITE);
            database.exec(kCreateTable);
        });
    } catch (const StagingError&) {
        ::unlink(file.c_str());
        throw;
    }
}

}  // namespace tarvelin::staging

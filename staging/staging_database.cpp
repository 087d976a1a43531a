#include "staging/staging_database.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "staging/demo_table.h"
#include "staging/staging_error.h"

namespace tarvelin::staging {

namespace {

// Long enough to ride out another process's short transaction, short enough that a user
// waiting on a store held for good soon sees "database is locked".
constexpr int kBusyTimeoutMs = 3000;

StagingError CreateError(const std::filesystem::path& file, int resultCode, int errnum) {
    return StagingError(resultCode,
                        "Cannot create \"" + file.string() + "\": " + std::strerror(errnum));
}

void CallKeyFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    const auto function = *static_cast<TextToKey*>(sqlite3_user_data(context));
    // The text first, then its length: SQLite's order for a value that may need converting.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const std::string_view value =
        text == nullptr
            ? std::string_view()
            : std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(arguments[0])));
    sqlite3_result_int64(context, function(value));
}

}  // namespace

StagingDatabase::StagingDatabase(const std::filesystem::path& file) {
    // One thread uses a connection, so SQLite's own locking of every call is not needed.
    const int resultCode = sqlite3_open_v2(file.c_str(), &connection_,
                                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (resultCode != SQLITE_OK) {
        // SQLite hands back a connection that holds the reason, unless memory ran out.
        const StagingError error(resultCode, connection_ != nullptr ? sqlite3_errmsg(connection_)
                                                                    : sqlite3_errstr(resultCode));
        Close();
        throw error;
    }
    try {
        sqlite3_busy_timeout(connection_, kBusyTimeoutMs);
        // SQLite reads the file only when it first needs to; reading the schema now makes a
        // file that is no database fail here rather than in the middle of a run.
        Execute("SELECT count(*) FROM sqlite_schema");
        // A killed run is undone from the rollback journal. FULL syncs the journal's records
        // before its header counts them: with NORMAL a power cut can leave a header that counts
        // records never written, whose rollback puts zeros over the store's first page. One run
        // is one transaction, so the syncs are few: a handful per run, whatever its length.
        Execute("PRAGMA synchronous = FULL");
        // Helper threads for the sort behind the ordered export.
        Execute("PRAGMA threads = 4");
        // Without write permission SQLite quietly opens read-only; every insert would fail
        // later.
        if (sqlite3_db_readonly(connection_, "main") == 1) {
            throw StagingError(SQLITE_READONLY, sqlite3_errstr(SQLITE_READONLY));
        }
    } catch (const StagingError&) {
        Close();
        throw;
    }
}

StagingDatabase::~StagingDatabase() { Close(); }

bool StagingDatabase::IsOpen() const { return connection_ != nullptr; }

std::filesystem::path StagingDatabase::File() const {
    const char* file = connection_ != nullptr ? sqlite3_db_filename(connection_, "main") : nullptr;
    return file != nullptr ? std::filesystem::path(file) : std::filesystem::path();
}

void StagingDatabase::Close() {
    Rollback();
    // The _v2 close waits for statements still prepared instead of failing.
    sqlite3_close_v2(connection_);
    connection_ = nullptr;
    keyFunctions_.clear();
}

void StagingDatabase::Begin() {
    // IMMEDIATE takes the write lock now, so a store held by another process is refused before
    // any work is done rather than at the first insert.
    Execute("BEGIN IMMEDIATE");
    began_ = true;
}

void StagingDatabase::Commit() {
    Execute("COMMIT");
    began_ = false;
}

void StagingDatabase::Rollback() {
    if (InTransaction()) {
        try {
            Execute("ROLLBACK");
        } catch (const StagingError&) {
            // SQLite undoes the transaction even when ROLLBACK reports an error.
        }
    }
    if (std::exchange(began_, false)) {
        Reclaim();
    }
}

void StagingDatabase::Reclaim() {
    // After a write that failed (a full disk) SQLite leaves the journal hot and the file at the
    // size it grew to, for the next reader to roll back. Reading now does it, so the space comes
    // back before the run ends rather than at some later open.
    const std::filesystem::path file = File();
    std::error_code ignored;
    if (file.empty() || !std::filesystem::exists(file.string() + "-journal", ignored)) {
        return;
    }
    try {
        Execute("SELECT count(*) FROM sqlite_schema");
    } catch (const StagingError&) {
        // The next open rolls it back then.
    }
}

bool StagingDatabase::InTransaction() const {
    return connection_ != nullptr && sqlite3_get_autocommit(connection_) == 0;
}

SqliteStatement StagingDatabase::Prepare(std::string_view sql) {
    return SqliteStatement(Connection(), sql, nullptr);
}

void StagingDatabase::Execute(std::string_view sql) {
    sqlite3* connection = Connection();
    while (!sql.empty()) {
        SqliteStatement statement(connection, sql, &sql);
        if (statement.Empty()) {
            return;  // only white space or comments were left
        }
        statement.Exec();
    }
}

void StagingDatabase::DefineKeyFunction(const std::string& name, TextToKey function) {
    sqlite3* connection = Connection();
    // Defining it again would fail while a statement runs, as the cursor's may.
    const auto defined = keyFunctions_.find(name);
    if (defined != keyFunctions_.end() && defined->second == function) {
        return;
    }
    // SQLite owns the copy and frees it when the function is replaced, when the connection
    // goes, or at once when the definition fails.
    const int resultCode =
        sqlite3_create_function_v2(connection, name.c_str(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   new TextToKey(function), CallKeyFunction, nullptr, nullptr,
                                   [](void* copy) { delete static_cast<TextToKey*>(copy); });
    if (resultCode != SQLITE_OK) {
        throw StagingError(resultCode, sqlite3_errmsg(connection));
    }
    keyFunctions_[name] = function;
}

bool StagingDatabase::IsWithoutRowid(const std::string& table) {
    // A table that is missing gives no row: the statement that needs it reports that better.
    SqliteStatement query = Prepare("SELECT wr FROM pragma_table_list(?)");
    query.BindText(1, table);
    std::string_view withoutRowid;
    return query.Step() && query.Text(0, withoutRowid) && withoutRowid == "1";
}

sqlite3* StagingDatabase::Connection() {
    if (connection_ == nullptr) {
        throw StagingError::Misuse();
    }
    return connection_;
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
        // auto_vacuum must be set before the first table: the store gives the pages of a big
        // run back to the file system when the purge commits, instead of keeping its peak size.
        StagingDatabase(file).Execute("PRAGMA auto_vacuum = FULL; " + CreateDemoTableSql());
    } catch (const StagingError&) {
        ::unlink(file.c_str());
        throw;
    }
}

}  // namespace tarvelin::staging

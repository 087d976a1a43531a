#include "staging/sqlite_statement.h"

#include <utility>

#include "staging/staging_error.h"

namespace tarvelin::staging {

SqliteStatement::SqliteStatement(sqlite3* connection, std::string_view sql, std::string_view* rest)
    : connection_(connection) {
    const char* tail = nullptr;
    const int resultCode = sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()),
                                              &statement_, &tail);
    if (resultCode != SQLITE_OK) {
        Fail(resultCode);
    }
    if (rest != nullptr) {
        *rest = sql.substr(static_cast<std::size_t>(tail - sql.data()));
    } else if (statement_ == nullptr) {
        // Text with no statement in it: nothing SQLite could run.
        throw StagingError::Misuse();
    }
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : connection_(other.connection_), statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

bool SqliteStatement::Step() {
    const int resultCode = sqlite3_step(statement_);
    if (resultCode == SQLITE_ROW) {
        return true;
    }
    if (resultCode != SQLITE_DONE) {
        Fail(resultCode);
    }
    return false;
}

void SqliteStatement::Exec() {
    try {
        while (Step()) {
        }
    } catch (const StagingError&) {
        Reset();
        throw;
    }
    Reset();
}

// sqlite3_reset repeats the last step's error, which Step has already reported.
void SqliteStatement::Reset() { sqlite3_reset(statement_); }

void SqliteStatement::BindText(int index, std::string_view text) {
    // With its length, so that bytes such as NUL stay part of the value; an empty view may have
    // no data at all, which SQLite would bind as null.
    const int resultCode = sqlite3_bind_text64(statement_, index, text.empty() ? "" : text.data(),
                                               text.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (resultCode != SQLITE_OK) {
        Fail(resultCode);
    }
}

int SqliteStatement::ColumnCount() const { return sqlite3_column_count(statement_); }

const char* SqliteStatement::ColumnName(int index) const {
    return sqlite3_column_name(statement_, index);
}

bool SqliteStatement::Text(int index, std::string_view& text) const {
    // The text first, then its length: SQLite's order for a value that may need converting.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    if (bytes == nullptr) {
        return false;
    }
    text =
        std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)));
    return true;
}

void SqliteStatement::Fail(int resultCode) const {
    throw StagingError(resultCode, sqlite3_errmsg(connection_));
}

}  // namespace tarvelin::staging

#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace tarvelin::staging {

// One prepared statement, called straight through SQLite's C interface: a run reads and binds
// millions of values, and every wrapper layer costs on each of them. Made only by
// StagingDatabase, which owns the connection. Failing calls throw StagingError with SQLite's own
// text and result code.
class SqliteStatement {
  public:
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // True while it gives rows.
    bool Step();
    // Runs it to its end and makes it ready to run again, whether or not it failed.
    void Exec();
    void Reset();

    // `text` is bound where it stands, so it must outlive the next Exec or Step.
    void BindText(int index, std::string_view text);

    int ColumnCount() const;
    const char* ColumnName(int index) const;
    // The current row's value as text; false for null.
    bool Text(int index, std::string_view& text) const;

  private:
    friend class StagingDatabase;
    // Prepares the first statement of `sql`. With `rest`, that gets the text after it, and text
    // holding no statement (white space, comments) gives an empty statement instead of an error.
    SqliteStatement(sqlite3* connection, std::string_view sql, std::string_view* rest);
    bool Empty() const { return statement_ == nullptr; }

    [[noreturn]] void Fail(int resultCode) const;

    sqlite3* connection_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace tarvelin::staging

#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "staging/sqlite_statement.h"

namespace tarvelin::staging {

inline constexpr const char* kStagingFileName = "GpsData.mdb";

// A pure reading of a stored text as a 64-bit key that orders as the text's number does, so
// that SQLite's sorter compares integers.
using TextToKey = std::int64_t (*)(std::string_view text);

// The one connection to the staging store, and the only way to it: statements are prepared
// here. Opens an existing SQLite file read-write and never creates one; a missing file, one
// that is not an SQLite database and one that cannot be written fail here, at open time.
// Statements may outlive Close and the object itself: SQLite then lets the connection go once
// the last of them is released, and until then they must only be released.
class StagingDatabase {
  public:
    explicit StagingDatabase(const std::filesystem::path& file);  // throws StagingError
    ~StagingDatabase();
    StagingDatabase(const StagingDatabase&) = delete;
    StagingDatabase& operator=(const StagingDatabase&) = delete;

    bool IsOpen() const;
    void Close();
    // The store's file, as SQLite names it; empty when closed.
    std::filesystem::path File() const;

    // One transaction around a whole packaging run.
    void Begin();   // throws StagingError
    void Commit();  // throws StagingError
    // Never throws. After a failed write, also gives back what the transaction added to the file.
    void Rollback();

    // False once an error made SQLite roll the transaction back on its own: later writes would
    // then commit one by one.
    bool InTransaction() const;

    // The first statement of `sql`. Throws StagingError, also when closed.
    SqliteStatement Prepare(std::string_view sql);
    // Runs each statement of `sql` to its end, in order. Throws StagingError, also when closed.
    void Execute(std::string_view sql);

    // Makes `name`(value) an SQL function of this connection that gives `function` of the value's
    // text, a null read as empty text. Deterministic, so SQLite may compute it once per row.
    // Defining the same function again costs nothing. Throws StagingError.
    void DefineKeyFunction(const std::string& name, TextToKey function);

    // True when `table` was created WITHOUT ROWID, and so has no rowid to order by.
    bool IsWithoutRowid(const std::string& table);  // throws StagingError

    // Creates an empty staging store with its DemoTable; refuses an existing file.
    static void Create(const std::filesystem::path& file);  // throws StagingError

  private:
    sqlite3* Connection();  // throws StagingError when closed
    void Reclaim();

    sqlite3* connection_ = nullptr;
    bool began_ = false;  // a transaction was begun and has not committed
    // The functions defined so far, by name.
    std::map<std::string, TextToKey> keyFunctions_;
};

}  // namespace tarvelin::staging

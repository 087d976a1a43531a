#pragma once

#include <filesystem>
#include <memory>

namespace SQLite {
class Database;
}

namespace tarvelin::staging {

inline constexpr const char* kStagingFileName = "GpsData.mdb";

// The one connection to the staging store. Opens an existing SQLite file read-write and never
// creates one; a missing file, one that is not an SQLite database and one that cannot be written
// fail here, at open time.
class StagingDatabase {
  public:
    explicit StagingDatabase(const std::filesystem::path& file);  // throws StagingError
    ~StagingDatabase();
    StagingDatabase(const StagingDatabase&) = delete;
    StagingDatabase& operator=(const StagingDatabase&) = delete;

    bool IsOpen() const;
    void Close();

    // One transaction around a whole packaging run.
    void Begin();     // throws StagingError
    void Commit();    // throws StagingError
    void Rollback();  // never throws

    // False once an error made SQLite roll the transaction back on its own: later writes would
    // then commit one by one.
    bool InTransaction() const;

    SQLite::Database& Handle();  // throws StagingError when closed
    // Cursors share the connection, so it lives until their statements are released.
    std::shared_ptr<SQLite::Database> Connection();  // throws StagingError when closed

    // Creates an empty staging store with its DemoTable; refuses an existing file.
    static void Create(const std::filesystem::path& file);  // throws StagingError

  private:
    std::shared_ptr<SQLite::Database> database_;
};

}  // namespace tarvelin::staging

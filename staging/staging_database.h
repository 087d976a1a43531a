#pragma once

#include <filesystem>
#include <memory>

namespace SQLite {
class Database;
}

namespace tarvelin::staging {

inline constexpr const char* kStagingFileName = "GpsData.mdb";

// The one connection to the staging store. Opens an existing SQLite file read-write and never
// creates one; a missing file or one that is not an SQLite database fails here, at open time.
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

    SQLite::Database& Handle();  // throws StagingError when closed

    // Creates an empty staging store with its DemoTable; refuses an existing file.
    static void Create(const std::filesystem::path& file);  // throws StagingError

private:
    std::unique_ptr<SQLite::Database> database_;
};

}  // namespace tarvelin::staging

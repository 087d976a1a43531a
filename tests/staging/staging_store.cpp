#include "tests/staging/staging_store.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "staging/staging_database.h"

namespace tarvelin::test {

StagingStore::StagingStore() : file(folder / "GpsData.mdb") {
    staging::StagingDatabase::Create(file);
}

void StagingStore::Execute(const std::string& sql) const {
    SQLite::Database database(file, SQLite::OPEN_READWRITE);
    database.exec(sql);
}

std::vector<std::string> StagingStore::Rows() const {
    SQLite::Database database(file, SQLite::OPEN_READONLY);
    SQLite::Statement query(
        database, "SELECT Id, Latit, Lonit, Speet, Angle, Type FROM DemoTable ORDER BY rowid");
    std::vector<std::string> rows;
    while (query.executeStep()) {
        std::string row;
        for (int i = 0; i < 6; ++i) {
            row += (i == 0 ? "" : "|") + query.getColumn(i).getString();
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace tarvelin::test

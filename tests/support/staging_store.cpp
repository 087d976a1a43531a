/*
 * Creates a staging database in a temporary folder and opens it anew for each statement or query
 * the tests run on it.
 */
#include "tests/support/staging_store.h"

#include "staging/demo_table.h"
#include "staging/staging_database.h"

namespace tarvelin::test {

StagingStore::StagingStore() : file(folder / "GpsData.mdb") {
    staging::StagingDatabase::Create(file);
}

void StagingStore::Execute(const std::string& sql) const {
    staging::StagingDatabase(file).Execute(sql);
}

std::vector<std::string> StagingStore::Rows() const {
    std::string select = "SELECT ";
    for (const char* column : staging::kDemoTableColumns) {
        select += std::string(column) + ",";
    }
    // The loop leaves a comma at the end, which becomes the space before FROM: "SELECT a,b," turns
    // into "SELECT a,b ".
    select.back() = ' ';
    staging::StagingDatabase database(file);
    // A table without rowid has no such column to sort by, so naming it there would make the query
    // fail.
    auto query = database.Prepare(select + "FROM DemoTable" +
                                  (database.IsWithoutRowid("DemoTable") ? "" : " ORDER BY rowid"));
    std::vector<std::string> rows;
    while (query.Step()) {
        std::string row;
        for (int i = 0; i < query.ColumnCount(); ++i) {
            std::string_view text;
            query.Text(i, text);
            row += (i == 0 ? "" : "|") + std::string(text);
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace tarvelin::test

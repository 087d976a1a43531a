#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "staging/sqlite_statement.h"

namespace tarvelin::staging {

class StagingDatabase;

// An INSERT of a fixed number of rows into DemoTable, every value bound as text, never spliced
// into the SQL. It is prepared again only when rows name other columns.
class InsertStatement {
  public:
    explicit InsertStatement(std::size_t rows) : rows_(rows) {}

    // Inserts the rows, each naming `columns` (positions among `names`, the table's columns),
    // their texts taken row after row from `values` and bound where they stand.
    void Run(StagingDatabase& database, const std::vector<std::string>& names,
             const std::vector<int>& columns, const std::string_view* values);
    void Release();

  private:
    std::size_t rows_;
    std::optional<SqliteStatement> statement_;
    std::vector<int> columns_;  // those statement_ was prepared for
};

}  // namespace tarvelin::staging

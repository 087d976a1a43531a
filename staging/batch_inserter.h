#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "staging/insert_statement.h"
#include "staging/sqlite_statement.h"

namespace tarvelin::staging {

class StagingDatabase;
class StagingError;

// Told of each row that failed; returns false to give up the rows not yet sent.
using RowFailure = std::function<bool(const StagingError&)>;

// Rows held and sent to SQLite many to a statement, which spares the cost of a statement per
// row. Each row still succeeds or fails on its own, as if sent alone: a group that fails is
// undone to a savepoint and its rows are sent again one by one through `single`. Failures go to
// `failed` in row order, when the rows are sent; a failure that costs the transaction gives up
// the rest, as nothing could be sent again inside it. Every reference must outlive the object.
class BatchInserter {
  public:
    BatchInserter(StagingDatabase& database, const std::vector<std::string>& names,
                  InsertStatement& single, const RowFailure& failed);

    // Holds a row naming `columns` (positions among `names`) with the texts in `values`, and
    // sends the rows held once a group is full or the row names other columns than they do.
    // False when `failed` gave up.
    bool Hold(const std::vector<int>& columns, const std::vector<std::string>& values);
    // Sends the rows still held; false when `failed` gave up.
    bool Send();

  private:
    bool SendGroup(std::optional<StagingError>& error);

    StagingDatabase& database_;
    const std::vector<std::string>& names_;
    InsertStatement& single_;
    const RowFailure& failed_;

    // The rows waiting, all naming columns_, their values row after row.
    std::vector<int> columns_;
    std::vector<std::string> values_;
    std::size_t rows_ = 0;
    InsertStatement group_;
    // Prepared at the first group, as most runs have fewer rows than one.
    std::optional<SqliteStatement> savepoint_;
    std::optional<SqliteStatement> release_;
    std::optional<SqliteStatement> undo_;
};

}  // namespace tarvelin::staging

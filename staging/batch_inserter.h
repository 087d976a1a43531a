#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "staging/insert_statement.h"
#include "staging/sqlite_statement.h"

namespace tarvelin::staging {

class StagingDatabase;
class StagingError;

// Told of a row that failed, by its place among the rows given; returns false to give up the
// rows not yet sent.
using RowFailure = std::function<bool(std::size_t row, const StagingError&)>;

// Rows sent to SQLite many to a statement, which spares the cost of a statement per row. Each
// row still succeeds or fails on its own, as if sent alone: a group that fails is sent again row
// by row. SQLite undoes a failed statement by itself unless the schema lets a refused row keep
// the rows its statement made before it (a trigger, which may RAISE(FAIL), or a FAIL or IGNORE
// conflict clause); only then is each group sent under a savepoint, undone before the rows go
// again. Failures go to `failed` in row order; a failure that costs the transaction gives up
// the rest, as nothing could be sent again inside it; where the schema can do that, every row
// is sent alone. The database must outlive the object.
class BatchInserter {
  public:
    explicit BatchInserter(StagingDatabase& database);  // reads the schema; throws StagingError

    // Inserts `rows` rows, each naming `columns` (positions among `names`, the table's
    // columns), their texts taken row after row from `values` and bound where they stand.
    // False when `failed` gave up.
    bool Insert(const std::vector<std::string>& names, const std::vector<int>& columns,
                const std::string_view* values, std::size_t rows, const RowFailure& failed);

  private:
    bool SendGroup(const std::vector<std::string>& names, const std::vector<int>& columns,
                   const std::string_view* values, std::optional<StagingError>& error);
    bool SendEach(const std::vector<std::string>& names, const std::vector<int>& columns,
                  const std::string_view* values, std::size_t first, std::size_t rows,
                  const RowFailure& failed);

    StagingDatabase& database_;
    InsertStatement group_;
    InsertStatement single_;
    const bool rowsAlone_;
    // Set only where the schema needs them.
    std::optional<SqliteStatement> savepoint_;
    std::optional<SqliteStatement> release_;
    std::optional<SqliteStatement> undo_;
};

}  // namespace tarvelin::staging

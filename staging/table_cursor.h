#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "core/point_row.h"
#include "staging/batch_inserter.h"
#include "staging/demo_table.h"

namespace tarvelin::staging {

class StagingDatabase;

// A walk over the rows of one statement, and the way rows are added to DemoTable. Every failing
// call throws StagingError. The database must stay open while the cursor is used.
class TableCursor {
  public:
    TableCursor();
    ~TableCursor();
    TableCursor(const TableCursor&) = delete;
    TableCursor& operator=(const TableCursor&) = delete;

    // Releases the current statement and runs `statement`. One returning no rows (DELETE)
    // leaves the cursor closed.
    void Open(StagingDatabase& database, std::string_view statement);
    bool IsOpen() const;
    void Close();

    bool BOF() const;  // right after Open: the statement returned no rows
    // Not EOF: <cstdio> owns that name as a macro.
    bool Eof() const;
    void MoveFirst();
    void MoveNext();
    // The current row's values of DemoTable's columns as text, null as empty text, without
    // copies: a run reads millions. Valid until the cursor moves or closes; the columns are
    // looked up by name once per statement.
    PointRow CollectRow() const;

    // Inserts `rows` rows into DemoTable, each giving all its columns (kDemoTableColumns, in
    // that order) with the texts in `values`, row after row, every value bound as text where it
    // stands. Needs the cursor open on kSelectAll. Rows go to SQLite many to a statement (see
    // BatchInserter), and each succeeds or fails on its own, as if sent alone: failures go to
    // `failed` in row order. Nothing throws for a row. False once `failed` gave up.
    [[nodiscard]] bool AddRows(const std::string_view* values, std::size_t rows,
                               const RowFailure& failed);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tarvelin::staging

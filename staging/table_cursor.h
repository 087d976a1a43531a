#pragma once

#include <memory>
#include <string>
#include <string_view>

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
    // The current row's value of `column` as text; null gives empty text.
    std::string Collect(std::string_view column) const;

    // AddNew, then Collect(column, text) for each column, then Update: inserts one row, every
    // value bound as text. Needs the cursor open on kSelectAll. Update returns false only while
    // holding rows, once `failed` gave up.
    void AddNew();
    void Collect(std::string_view column, std::string_view text);
    bool Update();

    // From here on rows are held and sent to SQLite many to a statement (see BatchInserter).
    // Nothing throws for a row any more; each failure goes to `failed` instead, in row order,
    // when the rows are sent, that is by a later Update or by SendHeldRows. Close (and so Open)
    // drops the rows not yet sent and ends holding.
    void HoldRows(RowFailure failed);
    // Sends the rows still held and ends holding; false when `failed` gave up.
    bool SendHeldRows();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tarvelin::staging

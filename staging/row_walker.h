#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "staging/column_lookup.h"
#include "staging/sqlite_statement.h"

namespace tarvelin::staging {

class StagingDatabase;

// A walk, forward only but able to start over, over the rows of one running statement. Calls
// that need a row where there is none throw StagingError.
class RowWalker {
  public:
    // Prepares `statement` and steps it to its first row.
    RowWalker(StagingDatabase& database, std::string_view statement);  // throws StagingError

    // False for a statement that returns no rows (DELETE): it has done its work.
    bool GivesRows() const { return !columns_.empty(); }
    // The names of the statement's columns, in its order.
    const std::vector<std::string>& Columns() const { return columns_; }

    bool Bof() const { return bof_; }  // the statement returned no rows
    bool Eof() const { return eof_; }
    void MoveFirst();
    void MoveNext();
    // The current row's value of `column` as text, null as empty text, without a copy: valid
    // until the walk moves on.
    std::string_view CollectView(std::string_view column);
    // The same for the column at `position` among Columns().
    std::string_view CollectView(int position);

  private:
    void Step();

    SqliteStatement query_;
    std::vector<std::string> columns_;
    ColumnTurns turns_;
    bool bof_ = true;
    bool eof_ = true;
    bool atFirstRow_ = false;
};

}  // namespace tarvelin::staging

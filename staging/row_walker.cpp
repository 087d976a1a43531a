/*
 * Keeps the statement stepped onto the row being read, so the end is known before a value is asked
 * for; going back to the start resets the statement and runs it again.
 */
#include "staging/row_walker.h"

#include "staging/staging_database.h"
#include "staging/staging_error.h"

namespace tarvelin::staging {

RowWalker::RowWalker(StagingDatabase& database, std::string_view statement)
    : query_(database.Prepare(statement)) {
    Step();
    for (int i = 0; i < query_.ColumnCount(); ++i) {
        columns_.emplace_back(query_.ColumnName(i));
    }
    bof_ = eof_;
    atFirstRow_ = !eof_;
}

void RowWalker::Step() {
    turns_.NextRow();
    eof_ = !query_.Step();
}

void RowWalker::MoveFirst() {
    if (bof_) {
        throw StagingError::Misuse();
    }
    // Still on the first row, so the statement need not run a second time.
    if (atFirstRow_) {
        return;
    }
    query_.Reset();
    Step();
    // The rerun may find no rows where the first run found some, so the flag follows the new
    // result.
    atFirstRow_ = !eof_;
}

void RowWalker::MoveNext() {
    if (eof_) {
        throw StagingError::Misuse();
    }
    Step();
    atFirstRow_ = false;
}

std::string_view RowWalker::CollectView(std::string_view column) {
    return CollectView(turns_.Find(columns_, column));
}

std::string_view RowWalker::CollectView(int position) {
    if (eof_) {
        throw StagingError::Misuse();
    }
    std::string_view text;
    query_.Text(position, text);
    return text;
}

}  // namespace tarvelin::staging

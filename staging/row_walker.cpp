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
    if (atFirstRow_) {
        return;
    }
    query_.Reset();
    Step();
    atFirstRow_ = !eof_;
}

void RowWalker::MoveNext() {
    if (eof_) {
        throw StagingError::Misuse();
    }
    Step();
    atFirstRow_ = false;
}

std::string RowWalker::Collect(std::string_view column) {
    if (eof_) {
        throw StagingError::Misuse();
    }
    std::string_view text;
    if (!query_.Text(turns_.Find(columns_, column), text)) {
        return {};
    }
    return std::string(text);
}

}  // namespace tarvelin::staging

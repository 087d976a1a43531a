#include "staging/column_lookup.h"

#include <sqlite3.h>

#include "staging/staging_error.h"

namespace tarvelin::staging {

int FindColumn(const std::vector<std::string>& columns, std::string_view column) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == column) {
            return static_cast<int>(i);
        }
    }
    throw StagingError(SQLITE_ERROR, "no such column: " + std::string(column));
}

int ColumnTurns::Find(const std::vector<std::string>& columns, std::string_view column) {
    const std::size_t turn = turn_++;
    if (turn < found_.size() && columns[found_[turn]] == column) {
        return found_[turn];
    }
    const int index = FindColumn(columns, column);
    found_.resize(turn + 1);
    found_[turn] = index;
    return index;
}

void ColumnTurns::Forget() {
    found_.clear();
    turn_ = 0;
}

}  // namespace tarvelin::staging

/*
 * Finds column positions by name, remembering the position found at each turn of a row and
 * checking its name again before use, so that a changed order of calls costs a search and does not
 * give a wrong column.
 */
#include "staging/column_lookup.h"

#include <sqlite3.h>

#include "core/ascii.h"
#include "staging/staging_error.h"

namespace tarvelin::staging {

namespace {

// SQLite folds the case of ASCII letters only; other bytes must be equal.
bool SameName(std::string_view a, std::string_view b) { return EqualIgnoringAsciiCase(a, b); }

}  // namespace

int FindColumn(const std::vector<std::string>& columns, std::string_view column) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (SameName(columns[i], column)) {
            return static_cast<int>(i);
        }
    }
    throw StagingError(SQLITE_ERROR, "no such column: " + std::string(column));
}

int ColumnTurns::Find(const std::vector<std::string>& columns, std::string_view column) {
    const std::size_t turn = turn_++;
    if (turn < found_.size() && SameName(columns[found_[turn]], column)) {
        return found_[turn];
    }
    const int index = FindColumn(columns, column);
    // Cuts off the later turns as well, which are then searched anew.
    found_.resize(turn + 1);
    found_[turn] = index;
    return index;
}

}  // namespace tarvelin::staging

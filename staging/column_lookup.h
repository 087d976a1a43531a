#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin::staging {

// The position of `column` among `columns`, the names matched without regard to ASCII case as
// SQL matches them; throws StagingError "no such column" when absent.
int FindColumn(const std::vector<std::string>& columns, std::string_view column);

// Callers name the columns of every row in the same order, so each lookup first tries the
// column found at the same turn of the row before, and a row costs no search at all.
class ColumnTurns {
  public:
    int Find(const std::vector<std::string>& columns, std::string_view column);
    // The next lookup is the first of a new row.
    void NextRow() { turn_ = 0; }

  private:
    std::vector<int> found_;
    std::size_t turn_ = 0;
};

}  // namespace tarvelin::staging

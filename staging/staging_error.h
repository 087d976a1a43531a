#pragma once

#include <stdexcept>
#include <string>

namespace tarvelin::staging {

// Raised by every failing call of the staging store. what() is the text the user is shown:
// SQLite's own message for the error or, where it has none, "Unknown error 0x%0lX" with the
// result code.
class StagingError : public std::runtime_error {
  public:
    StagingError(int resultCode, const std::string& message);
    // A call made without what it needs: an open store or cursor, a row, a started insert.
    // SQLite has no text for it, so the user sees the result code.
    static StagingError Misuse();
    int ResultCode() const { return resultCode_; }
    // The refusal of one row's values (a constraint or trigger, a value too big): the next row
    // may well go in. Anything else concerns the store as a whole and will fail every row.
    bool ConcernsOneRow() const;

  private:
    int resultCode_;
};

}  // namespace tarvelin::staging

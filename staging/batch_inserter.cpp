#include "staging/batch_inserter.h"

#include <algorithm>

#include "staging/staging_database.h"
#include "staging/staging_error.h"

namespace tarvelin::staging {

namespace {

// Rows sent in one statement: enough to share the statement's fixed cost, few enough that a
// failed group costs little to send again.
constexpr std::size_t kGroupRows = 64;

}  // namespace

BatchInserter::BatchInserter(StagingDatabase& database, const std::vector<std::string>& names,
                             InsertStatement& single, const RowFailure& failed)
    : database_(database), names_(names), single_(single), failed_(failed), group_(kGroupRows) {}

bool BatchInserter::Hold(const std::vector<int>& columns, const std::vector<std::string>& values) {
    if (rows_ > 0 && columns_ != columns && !Send()) {
        return false;
    }
    if (rows_ == 0) {
        columns_ = columns;
        values_.resize(columns_.size() * kGroupRows);
    }
    std::copy_n(values.begin(), columns_.size(),
                values_.begin() + static_cast<std::ptrdiff_t>(rows_ * columns_.size()));
    ++rows_;
    return rows_ < kGroupRows || Send();
}

bool BatchInserter::Send() {
    const std::size_t rows = rows_;
    rows_ = 0;
    if (rows == kGroupRows) {
        std::optional<StagingError> error;
        if (SendGroup(error)) {
            return true;
        }
        if (error) {
            failed_(*error);
            return false;
        }
    }
    for (std::size_t row = 0; row < rows; ++row) {
        try {
            single_.Run(database_, names_, columns_, &values_[row * columns_.size()]);
        } catch (const StagingError& e) {
            if (!failed_(e)) {
                return false;
            }
        }
    }
    return true;
}

// False when the group could not be sent whole; `error` then says why, unless the group was
// undone and its rows should be sent one by one.
bool BatchInserter::SendGroup(std::optional<StagingError>& error) {
    try {
        if (!savepoint_) {
            savepoint_.emplace(database_.Prepare("SAVEPOINT held_rows"));
            release_.emplace(database_.Prepare("RELEASE held_rows"));
            undo_.emplace(database_.Prepare("ROLLBACK TO held_rows"));
        }
        savepoint_->Exec();
    } catch (const StagingError&) {
        return false;
    }
    try {
        group_.Run(database_, names_, columns_, values_.data());
        release_->Exec();
        return true;
    } catch (const StagingError& e) {
        // The transaction went with the error: nothing can be sent again inside it.
        if (!database_.InTransaction()) {
            error = e;
            return false;
        }
    }
    try {
        undo_->Exec();
        release_->Exec();
    } catch (const StagingError& e) {
        error = e;
    }
    return false;
}

}  // namespace tarvelin::staging

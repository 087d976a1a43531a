#include "staging/batch_inserter.h"

#include "staging/staging_database.h"
#include "staging/staging_error.h"

namespace tarvelin::staging {

namespace {

// Rows sent in one statement: enough to share the statement's fixed cost, few enough that a
// failed group costs little to send again.
constexpr std::size_t kGroupRows = 64;

// Whether a refused row may leave its statement's earlier rows in place. A conflict clause can
// only stand in the table's own text; any FAIL or IGNORE there counts, as a word too many costs
// only speed.
constexpr const char* kRefusalMayKeepRows =
    "SELECT count(*) FROM sqlite_schema WHERE tbl_name = 'DemoTable' COLLATE NOCASE "
    "AND (type = 'trigger' OR (type = 'table' AND "
    "(instr(upper(sql), 'FAIL') > 0 OR instr(upper(sql), 'IGNORE') > 0)))";

// Whether a refused row may take the transaction with it (RAISE(ROLLBACK) in a trigger, or an
// ON CONFLICT ROLLBACK clause). Nothing can then be sent again to find the row in its group,
// so each row goes alone and its failure is told at its own place.
constexpr const char* kRefusalMayEndTransaction =
    "SELECT count(*) FROM sqlite_schema WHERE tbl_name = 'DemoTable' COLLATE NOCASE "
    "AND instr(upper(sql), 'ROLLBACK') > 0";

bool SchemaCounts(StagingDatabase& database, const char* query) {
    SqliteStatement check = database.Prepare(query);
    std::string_view count;
    return check.Step() && check.Text(0, count) && count != "0";
}

}  // namespace

BatchInserter::BatchInserter(StagingDatabase& database)
    : database_(database),
      group_(kGroupRows),
      single_(1),
      rowsAlone_(SchemaCounts(database, kRefusalMayEndTransaction)) {
    if (SchemaCounts(database_, kRefusalMayKeepRows)) {
        savepoint_.emplace(database_.Prepare("SAVEPOINT held_rows"));
        release_.emplace(database_.Prepare("RELEASE held_rows"));
        undo_.emplace(database_.Prepare("ROLLBACK TO held_rows"));
    }
}

bool BatchInserter::Insert(const std::vector<std::string>& names, const std::vector<int>& columns,
                           const std::string_view* values, std::size_t rows,
                           const RowFailure& failed) {
    std::size_t row = 0;
    for (; !rowsAlone_ && row + kGroupRows <= rows; row += kGroupRows) {
        std::optional<StagingError> error;
        if (SendGroup(names, columns, values + row * columns.size(), error)) {
            continue;
        }
        if (error) {
            failed(row, *error);
            return false;
        }
        if (!SendEach(names, columns, values, row, kGroupRows, failed)) {
            return false;
        }
    }
    return SendEach(names, columns, values, row, rows - row, failed);
}

bool BatchInserter::SendEach(const std::vector<std::string>& names, const std::vector<int>& columns,
                             const std::string_view* values, std::size_t first, std::size_t rows,
                             const RowFailure& failed) {
    for (std::size_t row = first; row < first + rows; ++row) {
        const bool inTransaction = database_.InTransaction();
        try {
            single_.Run(database_, names, columns, values + row * columns.size());
        } catch (const StagingError& e) {
            // Once the transaction went with the error, a further row would commit on its own.
            const bool lost = inTransaction && !database_.InTransaction();
            if (!failed(row, e) || lost) {
                return false;
            }
        }
    }
    return true;
}

// False when the group could not be sent whole; `error` then says why, unless the group was
// undone and its rows should be sent one by one.
bool BatchInserter::SendGroup(const std::vector<std::string>& names,
                              const std::vector<int>& columns, const std::string_view* values,
                              std::optional<StagingError>& error) {
    if (savepoint_) {
        try {
            savepoint_->Exec();
        } catch (const StagingError&) {
            // Nothing of the group was sent, so its rows go one by one instead, each refusal
            // told at its own row: slower, never a row lost or sent twice. An error that stays
            // (a full disk, say) then reaches the user through the first of those rows.
            return false;
        }
    }
    const bool inTransaction = database_.InTransaction();
    try {
        group_.Run(database_, names, columns, values);
        if (release_) {
            release_->Exec();
        }
        return true;
    } catch (const StagingError& e) {
        // The transaction went with the error: nothing can be sent again inside it.
        if (inTransaction && !database_.InTransaction()) {
            error = e;
            return false;
        }
    }
    if (undo_) {
        try {
            undo_->Exec();
            release_->Exec();
        } catch (const StagingError& e) {
            error = e;
        }
    }
    return false;
}

}  // namespace tarvelin::staging

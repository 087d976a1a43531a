#include "staging/table_cursor.h"

#include <optional>
#include <vector>

#include "staging/column_lookup.h"
#include "staging/insert_statement.h"
#include "staging/row_walker.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"

namespace tarvelin::staging {

struct TableCursor::State {
    StagingDatabase* database = nullptr;
    std::optional<RowWalker> rows;

    // The row being added: the column positions in the order they were set, and their texts.
    bool adding = false;
    std::vector<int> addColumns;
    std::vector<std::string> addValues;
    ColumnTurns addTurns;
    std::optional<StagingError> rowError;  // the first failure of the row, while holding
    InsertStatement single{1};

    RowFailure failed;  // set while holding
    // Declared last: it refers to the members above.
    std::optional<BatchInserter> batch;

    bool Holding() const { return static_cast<bool>(failed); }

    RowWalker& Rows() {
        if (!rows) {
            throw StagingError::Misuse();
        }
        return *rows;
    }
};

TableCursor::TableCursor() : state_(std::make_unique<State>()) {}

TableCursor::~TableCursor() = default;

void TableCursor::Open(StagingDatabase& database, std::string_view statement) {
    // Whatever was open is released first, so a failure below leaves the cursor closed.
    Close();
    State& s = *state_;
    s.rows.emplace(database, statement);
    if (!s.rows->GivesRows()) {
        Close();
        return;
    }
    s.database = &database;
}

bool TableCursor::IsOpen() const { return state_->rows.has_value(); }

void TableCursor::Close() {
    State& s = *state_;
    s.batch.reset();
    s.failed = nullptr;
    s.single.Release();
    s.rows.reset();
    s.database = nullptr;
    s.addTurns.Forget();
    s.adding = false;
}

bool TableCursor::BOF() const { return state_->Rows().Bof(); }

bool TableCursor::Eof() const { return state_->Rows().Eof(); }

void TableCursor::MoveFirst() { state_->Rows().MoveFirst(); }

void TableCursor::MoveNext() { state_->Rows().MoveNext(); }

std::string TableCursor::Collect(std::string_view column) const {
    return state_->Rows().Collect(column);
}

void TableCursor::AddNew() {
    State& s = *state_;
    s.rowError.reset();
    if (!IsOpen()) {
        if (!s.Holding()) {
            throw StagingError::Misuse();
        }
        s.rowError = StagingError::Misuse();
    }
    s.adding = true;
    s.addColumns.clear();
    s.addTurns.NextRow();
}

void TableCursor::Collect(std::string_view column, std::string_view text) {
    State& s = *state_;
    if (s.rowError) {
        return;
    }
    if (!IsOpen() || !s.adding) {
        throw StagingError::Misuse();
    }
    int index = 0;
    try {
        index = s.addTurns.Find(s.rows->Columns(), column);
    } catch (const StagingError& e) {
        if (!s.Holding()) {
            // A row with a column the table lacks is dropped whole, never inserted without it.
            s.adding = false;
            throw;
        }
        s.rowError = e;
        return;
    }
    std::size_t slot = 0;
    while (slot < s.addColumns.size() && s.addColumns[slot] != index) {
        ++slot;
    }
    if (slot == s.addColumns.size()) {
        s.addColumns.push_back(index);
    }
    if (s.addValues.size() <= slot) {
        s.addValues.resize(slot + 1);
    }
    s.addValues[slot].assign(text);
}

bool TableCursor::Update() {
    State& s = *state_;
    if (!s.adding || (!IsOpen() && !s.rowError)) {
        throw StagingError::Misuse();
    }
    // A failed row is not retried: whatever happens below, this row is finished.
    s.adding = false;
    if (!s.Holding()) {
        s.single.Run(*s.database, s.rows->Columns(), s.addColumns, s.addValues.data());
        return true;
    }
    if (s.rowError) {
        // Rows held before this one go first, so that failures come in row order.
        const StagingError error = *s.rowError;
        s.rowError.reset();
        return (!s.batch || s.batch->Send()) && s.failed(error);
    }
    return s.batch->Hold(s.addColumns, s.addValues);
}

void TableCursor::HoldRows(RowFailure failed) {
    State& s = *state_;
    s.failed = std::move(failed);
    // Closed, it has no table to hold rows for: each is refused on its own.
    if (IsOpen() && !s.batch) {
        s.batch.emplace(*s.database, s.rows->Columns(), s.single, s.failed);
    }
}

bool TableCursor::SendHeldRows() {
    State& s = *state_;
    const bool goOn = !s.batch || s.batch->Send();
    s.batch.reset();
    s.failed = nullptr;
    return goOn;
}

}  // namespace tarvelin::staging

#include "staging/table_cursor.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "staging/sqlite_statement.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"

namespace tarvelin::staging {

namespace {

// Rows sent in one statement while holding: enough to share the statement's fixed cost, few
// enough that a failed group costs little to send again.
constexpr std::size_t kGroupRows = 64;

// A call that needs a row, an open cursor or a started insert, made without one. SQLite has no
// text for it, so the user sees the result code.
StagingError MisuseError() { return StagingError(SQLITE_MISUSE, ""); }
[[noreturn]] void Misuse() { throw MisuseError(); }

std::string QuotedIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

}  // namespace

struct TableCursor::State {
    // Declared first so that it outlives the statements below.
    std::shared_ptr<SQLite::Database> connection;
    std::optional<SqliteStatement> query;
    std::vector<std::string> columns;  // of the query, in its order
    bool bof = true;
    bool eof = true;
    bool atFirstRow = false;
    // Callers name the columns of every row in the same order, so each lookup by name first
    // tries the column found at the same turn of the row before.
    struct ColumnTurns {
        std::vector<int> found;
        std::size_t turn = 0;
    };
    ColumnTurns readTurns;
    ColumnTurns addTurns;

    // The row being added: the column indices in the order they were set, and their texts.
    bool adding = false;
    std::vector<int> addColumns;
    std::vector<std::string> addValues;
    // One prepared INSERT, kept for as long as rows keep naming the same columns.
    std::optional<SqliteStatement> insert;
    std::vector<int> insertColumns;

    // Holding: rows waiting to be sent, all naming heldColumns, their values row after row.
    RowFailure failed;
    std::optional<StagingError> rowError;  // the first failure of the row being added
    std::vector<int> heldColumns;
    std::vector<std::string> heldValues;
    std::size_t heldRows = 0;
    // An INSERT of kGroupRows rows for groupColumns, and the savepoint that undoes a group.
    std::optional<SqliteStatement> groupInsert;
    std::vector<int> groupColumns;
    std::optional<SqliteStatement> savepoint;
    std::optional<SqliteStatement> release;
    std::optional<SqliteStatement> undo;

    bool Holding() const { return static_cast<bool>(failed); }

    int ColumnIndex(std::string_view column) const {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] == column) {
                return static_cast<int>(i);
            }
        }
        throw StagingError(SQLITE_ERROR, "no such column: " + std::string(column));
    }

    int ColumnIndex(std::string_view column, ColumnTurns& turns) const {
        const std::size_t turn = turns.turn++;
        if (turn < turns.found.size() && columns[turns.found[turn]] == column) {
            return turns.found[turn];
        }
        const int index = ColumnIndex(column);
        turns.found.resize(turn + 1);
        turns.found[turn] = index;
        return index;
    }

    // Steps the query to its next row and keeps BOF and EOF as the caller sees them.
    void Step() {
        readTurns.turn = 0;
        eof = !query->Step();
    }

    std::string InsertSql(const std::vector<int>& names, std::size_t rows) const {
        std::string sql = "INSERT INTO DemoTable (";
        std::string placeholders = "(";
        for (const int column : names) {
            if (placeholders.size() > 1) {
                sql += ',';
                placeholders += ',';
            }
            sql += QuotedIdentifier(columns[column]);
            placeholders += '?';
        }
        placeholders += ')';
        sql += ") VALUES " + placeholders;
        for (std::size_t row = 1; row < rows; ++row) {
            sql += ',' + placeholders;
        }
        return sql;
    }

    // Statements are kept for as long as rows keep naming the same columns.
    SqliteStatement& Prepared(std::optional<SqliteStatement>& statement,
                              std::vector<int>& preparedFor, const std::vector<int>& names,
                              std::size_t rows) {
        if (!statement || preparedFor != names) {
            statement.reset();
            preparedFor.clear();
            statement.emplace(connection->getHandle(), InsertSql(names, rows));
            preparedFor = names;
        }
        return *statement;
    }

    // Inserts `rows` rows of `names`, their texts taken in order from `values`.
    static void Insert(SqliteStatement& statement, const std::vector<int>& names,
                       const std::string* values, std::size_t rows) {
        for (std::size_t i = 0; i < names.size() * rows; ++i) {
            statement.BindText(static_cast<int>(i) + 1, values[i]);
        }
        statement.Exec();
    }

    void InsertOne(const std::vector<int>& names, const std::string* values) {
        Insert(Prepared(insert, insertColumns, names, 1), names, values, 1);
    }

    // False when the group could not be sent whole; `error` then says why, unless the group
    // was undone and its rows should be sent one by one.
    bool SendGroup(std::optional<StagingError>& error) {
        try {
            if (!savepoint) {
                savepoint.emplace(connection->getHandle(), "SAVEPOINT held_rows");
                release.emplace(connection->getHandle(), "RELEASE held_rows");
                undo.emplace(connection->getHandle(), "ROLLBACK TO held_rows");
            }
            savepoint->Exec();
        } catch (const StagingError&) {
            return false;
        }
        try {
            Insert(Prepared(groupInsert, groupColumns, heldColumns, kGroupRows), heldColumns,
                   heldValues.data(), kGroupRows);
            release->Exec();
            return true;
        } catch (const StagingError& e) {
            // The transaction went with the error: nothing can be sent again inside it.
            if (sqlite3_get_autocommit(connection->getHandle()) != 0) {
                error = e;
                return false;
            }
        }
        try {
            undo->Exec();
            release->Exec();
        } catch (const StagingError& e) {
            error = e;
        }
        return false;
    }

    // False when `failed` gave up.
    bool SendHeld() {
        const std::size_t rows = heldRows;
        heldRows = 0;
        if (rows == kGroupRows) {
            std::optional<StagingError> error;
            if (SendGroup(error)) {
                return true;
            }
            if (error) {
                failed(*error);
                return false;
            }
        }
        for (std::size_t row = 0; row < rows; ++row) {
            try {
                InsertOne(heldColumns, &heldValues[row * heldColumns.size()]);
            } catch (const StagingError& e) {
                if (!failed(e)) {
                    return false;
                }
            }
        }
        return true;
    }

    bool Hold() {
        if (heldRows > 0 && heldColumns != addColumns && !SendHeld()) {
            return false;
        }
        if (heldRows == 0) {
            heldColumns = addColumns;
            heldValues.resize(heldColumns.size() * kGroupRows);
        }
        std::copy_n(
            addValues.begin(), heldColumns.size(),
            heldValues.begin() + static_cast<std::ptrdiff_t>(heldRows * heldColumns.size()));
        ++heldRows;
        return heldRows < kGroupRows || SendHeld();
    }
};

TableCursor::TableCursor() : state_(std::make_unique<State>()) {}

TableCursor::~TableCursor() = default;

void TableCursor::Open(StagingDatabase& database, std::string_view statement) {
    // Whatever was open is released first, so a failure below leaves the cursor closed.
    Close();
    auto connection = database.Connection();
    State& s = *state_;
    s.query.emplace(connection->getHandle(), statement);
    s.connection = std::move(connection);
    try {
        s.Step();
    } catch (const StagingError&) {
        Close();
        throw;
    }
    if (s.query->ColumnCount() == 0) {
        // A statement that returns no rows has done its work; nothing is left to walk.
        Close();
        return;
    }
    for (int i = 0; i < s.query->ColumnCount(); ++i) {
        s.columns.emplace_back(s.query->ColumnName(i));
    }
    s.bof = s.eof;
    s.atFirstRow = !s.eof;
}

bool TableCursor::IsOpen() const { return state_->query.has_value(); }

void TableCursor::Close() {
    State& s = *state_;
    // Statements go before the connection they belong to.
    s.insert.reset();
    s.insertColumns.clear();
    s.groupInsert.reset();
    s.groupColumns.clear();
    s.savepoint.reset();
    s.release.reset();
    s.undo.reset();
    s.failed = nullptr;
    s.heldRows = 0;
    s.query.reset();
    s.connection.reset();
    s.columns.clear();
    s.readTurns = {};
    s.addTurns = {};
    s.bof = s.eof = true;
    s.atFirstRow = false;
    s.adding = false;
}

bool TableCursor::BOF() const {
    if (!IsOpen()) {
        Misuse();
    }
    return state_->bof;
}

bool TableCursor::Eof() const {
    if (!IsOpen()) {
        Misuse();
    }
    return state_->eof;
}

void TableCursor::MoveFirst() {
    State& s = *state_;
    if (!IsOpen() || s.bof) {
        Misuse();
    }
    if (s.atFirstRow) {
        return;
    }
    s.query->Reset();
    s.Step();
    s.atFirstRow = !s.eof;
}

void TableCursor::MoveNext() {
    State& s = *state_;
    if (!IsOpen() || s.eof) {
        Misuse();
    }
    s.Step();
    s.atFirstRow = false;
}

std::string TableCursor::Collect(std::string_view column) const {
    State& s = *state_;
    if (!IsOpen() || s.eof) {
        Misuse();
    }
    // Rows are read column after column in the same order, so the next lookup starts where
    // the last one ended.
    const int index = s.ColumnIndex(column, s.readTurns);
    std::string_view text;
    if (!s.query->Text(index, text)) {
        return {};
    }
    return std::string(text);
}

void TableCursor::AddNew() {
    State& s = *state_;
    s.rowError.reset();
    if (!IsOpen()) {
        if (!s.Holding()) {
            Misuse();
        }
        s.rowError = MisuseError();
    }
    s.adding = true;
    s.addColumns.clear();
    s.addTurns.turn = 0;
}

void TableCursor::Collect(std::string_view column, std::string_view text) {
    State& s = *state_;
    if (s.rowError) {
        return;
    }
    if (!IsOpen() || !s.adding) {
        Misuse();
    }
    int index = 0;
    try {
        index = s.ColumnIndex(column, s.addTurns);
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
        Misuse();
    }
    // A failed row is not retried: whatever happens below, this row is finished.
    s.adding = false;
    if (!s.Holding()) {
        s.InsertOne(s.addColumns, s.addValues.data());
        return true;
    }
    if (s.rowError) {
        // Rows held before this one go first, so that failures come in row order.
        const StagingError error = *s.rowError;
        s.rowError.reset();
        return s.SendHeld() && s.failed(error);
    }
    return s.Hold();
}

void TableCursor::HoldRows(RowFailure failed) { state_->failed = std::move(failed); }

bool TableCursor::SendHeldRows() {
    State& s = *state_;
    const bool goOn = !s.Holding() || s.SendHeld();
    s.failed = nullptr;
    return goOn;
}

}  // namespace tarvelin::staging

#include "staging/table_cursor.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <optional>
#include <vector>

#include "staging/sqlite_call.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"

namespace tarvelin::staging {

namespace {

// A call that needs a row, an open cursor or a started insert, made without one. SQLite has no
// text for it, so the user sees the result code.
[[noreturn]] void Misuse() { throw StagingError(SQLITE_MISUSE, ""); }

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
    std::optional<SQLite::Statement> query;
    std::vector<std::string> columns;  // of the query, in its order
    bool bof = true;
    bool eof = true;
    bool atFirstRow = false;

    // The row being added: the column indices in the order they were set, and their texts.
    bool adding = false;
    std::vector<int> addColumns;
    std::vector<std::string> addValues;
    // One prepared INSERT, kept for as long as rows keep naming the same columns.
    std::optional<SQLite::Statement> insert;
    std::vector<int> insertColumns;

    int ColumnIndex(std::string_view column) const {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] == column) {
                return static_cast<int>(i);
            }
        }
        throw StagingError(SQLITE_ERROR, "no such column: " + std::string(column));
    }

    // Steps the query to its next row and keeps BOF and EOF as the caller sees them.
    void Step() {
        eof = !SqliteCall([&] { return query->executeStep(); });
    }

    void PrepareInsert() {
        std::string sql = "INSERT INTO DemoTable (";
        std::string placeholders;
        for (const int column : addColumns) {
            if (!placeholders.empty()) {
                sql += ',';
                placeholders += ',';
            }
            sql += QuotedIdentifier(columns[column]);
            placeholders += '?';
        }
        sql += ") VALUES (" + placeholders + ")";
        insert.reset();
        insertColumns.clear();
        SqliteCall([&] { insert.emplace(*connection, sql); });
        insertColumns = addColumns;
    }
};

TableCursor::TableCursor() : state_(std::make_unique<State>()) {}

TableCursor::~TableCursor() = default;

void TableCursor::Open(StagingDatabase& database, std::string_view statement) {
    // Whatever was open is released first, so a failure below leaves the cursor closed.
    Close();
    auto connection = database.Connection();
    State& s = *state_;
    SqliteCall([&] { s.query.emplace(*connection, std::string(statement)); });
    s.connection = std::move(connection);
    try {
        s.Step();
    } catch (const StagingError&) {
        Close();
        throw;
    }
    if (s.query->getColumnCount() == 0) {
        // A statement that returns no rows has done its work; nothing is left to walk.
        Close();
        return;
    }
    for (int i = 0; i < s.query->getColumnCount(); ++i) {
        s.columns.emplace_back(s.query->getColumnName(i));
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
    s.query.reset();
    s.connection.reset();
    s.columns.clear();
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
    SqliteCall([&] { s.query->reset(); });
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
    const State& s = *state_;
    if (!IsOpen() || s.eof) {
        Misuse();
    }
    const SQLite::Column value = s.query->getColumn(s.ColumnIndex(column));
    // The text first, then its length: SQLite's order for a value that may need converting.
    const char* text = value.getText(nullptr);
    if (text == nullptr) {
        return {};
    }
    return std::string(text, static_cast<std::size_t>(value.getBytes()));
}

void TableCursor::AddNew() {
    State& s = *state_;
    if (!IsOpen()) {
        Misuse();
    }
    s.adding = true;
    s.addColumns.clear();
}

void TableCursor::Collect(std::string_view column, std::string_view text) {
    State& s = *state_;
    if (!IsOpen() || !s.adding) {
        Misuse();
    }
    // A row with a column the table lacks is dropped whole, never inserted without it.
    s.adding = false;
    const int index = s.ColumnIndex(column);
    s.adding = true;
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

void TableCursor::Update() {
    State& s = *state_;
    if (!IsOpen() || !s.adding) {
        Misuse();
    }
    // A failed row is not retried: whatever happens below, this row is finished.
    s.adding = false;
    if (!s.insert || s.insertColumns != s.addColumns) {
        s.PrepareInsert();
    }
    try {
        SqliteCall([&] {
            for (std::size_t i = 0; i < s.addColumns.size(); ++i) {
                // Bound as text with its length: bytes such as NUL stay part of the value.
                s.insert->bindNoCopy(static_cast<int>(i) + 1, s.addValues[i]);
            }
            s.insert->exec();
            s.insert->reset();
        });
    } catch (const StagingError&) {
        s.insert->tryReset();
        throw;
    }
}

}  // namespace tarvelin::staging

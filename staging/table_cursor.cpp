#include "staging/table_cursor.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/row_block.h"
#include "staging/column_lookup.h"
#include "staging/row_walker.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"

namespace tarvelin::staging {

namespace {

// A row's values go to and come from PointRow's members, and a RowBlock's, in the order of
// kDemoTableColumns.
constexpr std::size_t ColumnPosition(std::string_view column) {
    std::size_t position = 0;
    while (position < kDemoTableColumns.size() && kDemoTableColumns[position] != column) {
        ++position;
    }
    return position;
}
constexpr std::size_t MemberPosition(std::size_t offset) {
    return offset / sizeof(std::string_view);
}
static_assert(sizeof(PointRow) == kDemoTableColumns.size() * sizeof(std::string_view) &&
                  RowBlock::kColumns == kDemoTableColumns.size(),
              "a member of PointRow for each column of DemoTable");
static_assert(MemberPosition(offsetof(PointRow, Id)) == ColumnPosition(kColumnId) &&
                  MemberPosition(offsetof(PointRow, Latit)) == ColumnPosition(kColumnLatit) &&
                  MemberPosition(offsetof(PointRow, Lonit)) == ColumnPosition(kColumnLonit) &&
                  MemberPosition(offsetof(PointRow, Speet)) == ColumnPosition(kColumnSpeet) &&
                  MemberPosition(offsetof(PointRow, Angle)) == ColumnPosition(kColumnAngle) &&
                  MemberPosition(offsetof(PointRow, Type)) == ColumnPosition(kColumnType),
              "PointRow's members in the order of DemoTable's columns");

// Where `columns` has each of DemoTable's columns; throws StagingError for one it lacks.
std::vector<int> DemoTablePositions(const std::vector<std::string>& columns) {
    std::vector<int> positions;
    for (const char* column : kDemoTableColumns) {
        positions.push_back(FindColumn(columns, column));
    }
    return positions;
}

}  // namespace

struct TableCursor::State {
    StagingDatabase* database = nullptr;
    std::optional<RowWalker> rows;
    std::vector<int> readColumns;  // where the statement has DemoTable's columns, once looked up
    // For adding rows: where the table has DemoTable's columns, and the inserter, made at the
    // first rows so that it reads the schema as the run finds it.
    std::vector<int> insertColumns;
    std::optional<BatchInserter> batch;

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
    s.insertColumns.clear();
    s.rows.reset();
    s.readColumns.clear();
    s.database = nullptr;
}

bool TableCursor::BOF() const { return state_->Rows().Bof(); }

bool TableCursor::Eof() const { return state_->Rows().Eof(); }

void TableCursor::MoveFirst() { state_->Rows().MoveFirst(); }

void TableCursor::MoveNext() { state_->Rows().MoveNext(); }

PointRow TableCursor::CollectRow() const {
    State& s = *state_;
    RowWalker& rows = s.Rows();
    if (s.readColumns.empty()) {
        s.readColumns = DemoTablePositions(rows.Columns());
    }
    const auto& at = s.readColumns;
    return {rows.CollectView(at[0]), rows.CollectView(at[1]), rows.CollectView(at[2]),
            rows.CollectView(at[3]), rows.CollectView(at[4]), rows.CollectView(at[5])};
}

bool TableCursor::AddRows(const std::string_view* values, std::size_t rows,
                          const RowFailure& failed) {
    State& s = *state_;
    try {
        if (!IsOpen()) {
            throw StagingError::Misuse();
        }
        if (s.insertColumns.empty()) {
            s.insertColumns = DemoTablePositions(s.rows->Columns());
        }
        if (!s.batch) {
            s.batch.emplace(*s.database);
        }
    } catch (const StagingError& e) {
        // No row can go in: each fails alike, on its own.
        for (std::size_t row = 0; row < rows; ++row) {
            if (!failed(row, e)) {
                return false;
            }
        }
        return true;
    }
    return s.batch->Insert(s.rows->Columns(), s.insertColumns, values, rows, failed);
}

}  // namespace tarvelin::staging

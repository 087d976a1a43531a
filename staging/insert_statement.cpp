/*
 * Builds an INSERT of a fixed number of rows and keeps it prepared for as long as calls name the
 * same columns, binding fresh texts each time.
 */
#include "staging/insert_statement.h"

#include <string_view>

#include "staging/staging_database.h"

namespace tarvelin::staging {

namespace {

std::string QuotedIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        // A quote inside the name is doubled: a"b becomes "a""b".
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::string InsertSql(const std::vector<std::string>& names, const std::vector<int>& columns,
                      std::size_t rows) {
    std::string sql = "INSERT INTO DemoTable (";
    std::string placeholders = "(";
    for (const int column : columns) {
        if (placeholders.size() > 1) {
            sql += ',';
            placeholders += ',';
        }
        sql += QuotedIdentifier(names[column]);
        placeholders += '?';
    }
    placeholders += ')';
    sql += ") VALUES " + placeholders;
    for (std::size_t row = 1; row < rows; ++row) {
        sql += ',' + placeholders;
    }
    return sql;
}

}  // namespace

void InsertStatement::Run(StagingDatabase& database, const std::vector<std::string>& names,
                          const std::vector<int>& columns, const std::string_view* values) {
    // Only the positions are compared, so `names` must stay the same from call to call unless
    // Release() comes between.
    if (!statement_ || columns_ != columns) {
        Release();
        statement_.emplace(database.Prepare(InsertSql(names, columns, rows_)));
        // Set once Prepare() has succeeded; if it throws, statement_ stays empty and the next call
        // prepares again.
        columns_ = columns;
    }
    for (std::size_t i = 0; i < columns.size() * rows_; ++i) {
        // Parameters count from 1, row after row: with 2 columns, values[2] is parameter 3, the
        // second row's first text.
        statement_->BindText(static_cast<int>(i) + 1, values[i]);
    }
    statement_->Exec();
}

void InsertStatement::Release() {
    statement_.reset();
    columns_.clear();
}

}  // namespace tarvelin::staging

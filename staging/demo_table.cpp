#include "staging/demo_table.h"

namespace tarvelin::staging {

std::string CreateDemoTableSql() {
    std::string sql = "CREATE TABLE DemoTable (";
    for (const char* column : kDemoTableColumns) {
        if (column != kDemoTableColumns.front()) {
            sql += ", ";
        }
        sql += std::string(column) + " TEXT";
    }
    return sql + ")";
}

}  // namespace tarvelin::staging

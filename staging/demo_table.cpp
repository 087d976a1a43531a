#include "staging/demo_table.h"

namespace tarvelin::staging {

std::string CreateDemoTableSql() {
    std::string sql = "CREATE TABLE DemoTable (";
    // By position: the same name may sit at different addresses in different objects.
    for (std::size_t i = 0; i < kDemoTableColumns.size(); ++i) {
        if (i > 0) {
            sql += ", ";
        }
        sql += std::string(kDemoTableColumns[i]) + " TEXT";
    }
    return sql + ")";
}

}  // namespace tarvelin::staging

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

std::string SelectByLatitude(StagingDatabase& database, TextToKey latitude) {
    database.DefineKeyFunction("tarvelin_latitude", latitude);
    std::string sql =
        std::string("SELECT * FROM DemoTable ORDER BY tarvelin_latitude(") + kColumnLatit + ") ASC";
    if (!database.IsWithoutRowid("DemoTable")) {
        sql += ", rowid ASC";
    }
    return sql;
}

}  // namespace tarvelin::staging

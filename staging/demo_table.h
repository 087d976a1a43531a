#pragma once

#include <array>
#include <string>

#include "staging/staging_database.h"

namespace tarvelin::staging {

// DemoTable, the one table of the staging store: its columns, in the order the store makes them.
inline constexpr const char* kColumnId = "Id";
inline constexpr const char* kColumnLatit = "Latit";
inline constexpr const char* kColumnLonit = "Lonit";
inline constexpr const char* kColumnSpeet = "Speet";
inline constexpr const char* kColumnAngle = "Angle";
inline constexpr const char* kColumnType = "Type";
inline constexpr std::array<const char*, 6> kDemoTableColumns = {
    kColumnId, kColumnLatit, kColumnLonit, kColumnSpeet, kColumnAngle, kColumnType};

// Every column is TEXT, so that each value comes back byte for byte as it went in.
std::string CreateDemoTableSql();

// The statements the jobs run, in SQLite's dialect.
inline constexpr const char* kSelectAll = "SELECT * FROM DemoTable";
inline constexpr const char* kDeleteAll = "DELETE FROM DemoTable";

// Every row in ascending order of the `latitude` key read from its Latit, rows of equal value in
// the order they were inserted; a table without rowid gives those as SQLite finds them. The order
// is the caller's reading, never SQLite's own text-to-real conversion, which is not correctly
// rounded and can put two close latitudes the wrong way round. Defines the SQL function
// tarvelin_latitude on `database` for it. Throws StagingError.
std::string SelectByLatitude(StagingDatabase& database, TextToKey latitude);

}  // namespace tarvelin::staging

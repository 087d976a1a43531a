#pragma once

#include <array>
#include <string>

namespace tarvelin::staging {

// DemoTable, the one table of the staging store: its columns, in the order the store makes them.
inline constexpr const char* kId = "Id";
inline constexpr const char* kLatit = "Latit";
inline constexpr const char* kLonit = "Lonit";
inline constexpr const char* kSpeet = "Speet";
inline constexpr const char* kAngle = "Angle";
inline constexpr const char* kType = "Type";
inline constexpr std::array<const char*, 6> kDemoTableColumns = {kId,    kLatit, kLonit,
                                                                 kSpeet, kAngle, kType};

// Every column is TEXT, so that each value comes back byte for byte as it went in.
std::string CreateDemoTableSql();

// The statements the jobs run, in SQLite's dialect.
inline constexpr const char* kSelectAll = "SELECT * FROM DemoTable";
inline constexpr const char* kSelectByLatitude =
    "SELECT * FROM DemoTable ORDER BY CAST(Latit AS REAL) ASC, rowid ASC";
inline constexpr const char* kDeleteAll = "DELETE FROM DemoTable";

}  // namespace tarvelin::staging

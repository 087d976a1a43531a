// The packaging run without the staging store: the same reading, expansion, encoding and
// writing, with the rows sorted in memory. It is what the store-backed run is measured against
// and must give the same bytes.
//   baseline_package POINTS PACKAGE YYYYMMDD
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "jobs/decimal_value.h"
#include "jobs/headings.h"
#include "jobs/package_format.h"
#include "jobs/point_list.h"

namespace {

struct SortedRecord {
    double latitude;  // the store orders by CAST(Latit AS REAL)
    tarvelin::PackageRecord record;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvelin;
    const std::string date = argc == 4 ? argv[3] : "";
    if (date.size() != 8) {
        std::fprintf(stderr, "usage: baseline_package POINTS PACKAGE YYYYMMDD\n");
        return 2;
    }
    std::string error;
    PointFileReader reader;
    if (!reader.Open(argv[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<SortedRecord> records;
    FieldSlots slots;
    std::string line;
    while (reader.ReadLine(line)) {
        SplitLine(line, slots);
        if (IsHeaderLine(slots)) {
            continue;
        }
        for (const StagingRow& row : MakeRows(slots)) {
            records.push_back({DecimalValue(row.Latit), EncodeRow(row)});
        }
    }
    if (reader.Failed()) {
        std::fprintf(stderr, "%s\n", reader.Error().c_str());
        return 1;
    }
    // Stable: rows of equal latitude keep their input order, as the store's rowid tie-break does.
    std::stable_sort(
        records.begin(), records.end(),
        [](const SortedRecord& a, const SortedRecord& b) { return a.latitude < b.latitude; });

    PackageWriter writer;
    if (!writer.Open(argv[2], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    writer.WriteHeaders(
        {std::stoi(date.substr(0, 4)), std::stoi(date.substr(4, 2)), std::stoi(date.substr(6, 2))});
    for (const SortedRecord& sorted : records) {
        writer.Write(sorted.record);
    }
    if (!writer.Commit(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}

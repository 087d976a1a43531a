// The packaging run without the staging store: the same reading, expansion, encoding and
// writing, with the rows sorted in memory, as lean as the job allows: every line read and split
// once, every row encoded once from views of its fields (the latitude read once more for its
// sort key), and a stable sort of small keys. It is what the store-backed run is measured
// against and must give the same bytes.
//   baseline_package POINTS PACKAGE YYYYMMDD
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/staged_rows.h"
#include "core/decimal_value.h"
#include "device/package_writer.h"
#include "device/record_encoding.h"

namespace {

// The store orders by the latitude's value, rows of equal value in insertion order: sorting
// (key, row) pairs, each unique, gives exactly the order of a stable sort by key.
struct SortKey {
    std::int64_t latitude;
    std::uint32_t row;
    bool operator<(const SortKey& other) const {
        return latitude != other.latitude ? latitude < other.latitude : row < other.row;
    }
};

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvelin;
    const std::string date = argc == 4 ? argv[3] : "";
    if (date.size() != 8) {
        std::fprintf(stderr, "usage: baseline_package POINTS PACKAGE YYYYMMDD\n");
        return 2;
    }
    PointListFile reader;
    if (Status status = reader.Open(argv[1]); !status) {
        return bench::Failed(status);
    }
    std::vector<PackageRecord> records;
    std::vector<SortKey> keys;
    const Status read = bench::EachStagedRow(reader, [&](const PointRow& row) {
        keys.push_back({DecimalKey(row.Latit), static_cast<std::uint32_t>(keys.size())});
        records.push_back(EncodeRecord(row));
    });
    if (!read) {
        return bench::Failed(read);
    }
    std::sort(keys.begin(), keys.end());

    PackageWriter writer;
    if (Status status = writer.Open(argv[2]); !status) {
        return bench::Failed(status);
    }
    writer.WriteHeaders(
        {std::stoi(date.substr(0, 4)), std::stoi(date.substr(4, 2)), std::stoi(date.substr(6, 2))});
    for (const SortKey& key : keys) {
        writer.Write(records[key.row]);
    }
    if (Status status = writer.Commit(); !status) {
        return bench::Failed(status);
    }
    return 0;
}

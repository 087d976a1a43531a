// Arbitrary bytes as a point list through the whole packaging run on a real SQLite staging file:
// both package files must hold exactly the encoded rows, in the order of their latitudes' decimal
// values (ties in insertion order), laid out by the group and filler rules, and the table must
// be empty afterwards.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/headings.h"
#include "device/companion.h"
#include "device/record_encoding.h"
#include "fuzz/fuzz_support.h"
#include "jobs/import_rows.h"
#include "jobs/packaging_run.h"

namespace {

using namespace tarvelin;
using namespace tarvelin::fuzz;

// Passed to the run and used again for the expected header block, so the check does not depend on
// the day it runs.
constexpr PackageDate kDate{2024, 2, 29};

struct Staged {
    double latitude;
    PackageRecord record;
};

// The staged rows in the order the export must read them, by a reading of Latit independent of
// the jobs' own.
std::vector<PackageRecord> ExpectedRecords(std::string_view points) {
    // `headings` lives across all points while `rows` is cleared for each, so what a point adds to
    // the heading list is there for the next. A point may add several rows or none, and each is
    // encoded before the next clearing.
    std::vector<Staged> staged;
    HeadingList headings;
    RowBlock rows;
    for (const auto& slots : ReferencePoints(points)) {
        FieldViews fields;
        std::copy(slots.begin(), slots.end(), fields.begin());
        rows.Clear();
        AddPointRows(fields, headings, rows);
        for (std::size_t i = 0; i < rows.Rows(); ++i) {
            staged.push_back(
                {ReferenceDecimal(std::string(rows.Row(i).Latit)), EncodeRecord(rows.Row(i))});
        }
    }
    // Latitudes compare as numbers: 9.5 comes before 10.0, which text order would reverse. The
    // sort must be stable, as rows of equal latitude, such as "39.9" and "39.90", have to stay in
    // insertion order.
    std::stable_sort(staged.begin(), staged.end(),
                     [](const Staged& a, const Staged& b) { return a.latitude < b.latitude; });
    std::vector<PackageRecord> records;
    for (const auto& s : staged) {
        records.push_back(s.record);
    }
    return records;
}

// True for an empty view, and false for one longer than the static fill, which is built once and
// exceeds the longest tail expected here, 512 + 1048576 bytes.
bool IsFill(std::string_view bytes) {
    static const std::string fill(0x200000 + 512, '\xFF');
    return bytes.size() <= fill.size() && bytes == std::string_view(fill).substr(0, bytes.size());
}

void CheckFiles(const std::vector<PackageRecord>& records, const std::string& main,
                const std::string& companion) {
    const std::size_t n = records.size();
    // Header and trailer take 512 bytes each, a record 9, and each full group of 28 adds 4. So 30
    // records give 1024 + 270 + 4 = 1298 bytes, which is below 2 MiB, and the filler brings the
    // file to 1049874.
    const std::size_t beforeFiller = 1024 + 9 * n + 4 * (n / 28);
    Require(main.size() == beforeFiller + (beforeFiller < 0x200000 ? 1048576 : 0),
            "main package length breaks the layout rule");
    Require(companion.size() == 1024 + 16 * n, "companion length breaks the layout rule");

    const auto header = HeaderBlock(kDate);
    const std::string headerBytes(header.begin(), header.end());
    Require(main.compare(0, 512, headerBytes) == 0 && companion.compare(0, 512, headerBytes) == 0,
            "header block");
    // `at` walks the main file past records and padding; the companion has no padding, so its
    // offset follows from `i` alone. The lengths are checked beforehand because compare and substr
    // throw when their start lies past the end.
    std::size_t at = 512;
    for (std::size_t i = 0; i < n; ++i) {
        const auto bytes = MainRecordBytes(records[i]);
        Require(main.compare(at, bytes.size(), std::string(bytes.begin(), bytes.end())) == 0,
                "main record differs from the encoded row");
        at += bytes.size();
        // Padding follows a full group, so 27 records have none and 28 have one.
        if ((i + 1) % 28 == 0) {
            Require(main.compare(at, 4, std::string(4, '\0')) == 0, "group padding");
            at += 4;
        }
        const auto wide = CompanionRecordBytes(records[i]);
        Require(companion.compare(512 + 16 * i, 16, std::string(wide.begin(), wide.end())) == 0,
                "companion record differs from the encoded row");
    }
    Require(IsFill(std::string_view(main).substr(at)), "main trailer and filler");
    Require(IsFill(std::string_view(companion).substr(512 + 16 * n)), "companion trailer");
}

struct Store {
    Store() {
        staging::StagingDatabase::Create(file);
        database = std::make_unique<staging::StagingDatabase>(file);
        cursor.Open(*database, staging::kSelectAll);
    }
    // The constructor body needs the path set first. The cursor is declared after the database it
    // reads, so it is destroyed before it.
    std::filesystem::path file = ScratchFolder() / "GpsData.mdb";
    std::unique_ptr<staging::StagingDatabase> database;
    staging::TableCursor cursor;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One database and one open cursor serve all inputs, so a run must start from the empty table
    // the previous one left.
    static Store store;
    const std::string_view points(reinterpret_cast<const char*>(data), size);
    const auto pointsPath = ScratchFolder() / "points.txt";
    const auto packagePath = ScratchFolder() / "package.bin";
    WriteBytes(pointsPath, points);

    CollectingOutlets outlets;
    Require(RunPackaging(*store.database, store.cursor, outlets, pointsPath, packagePath, kDate),
            "the packaging run failed");
    const auto records = ExpectedRecords(points);
    CheckFiles(records, ReadBytes(packagePath), ReadBytes(CompanionPath(packagePath)));

    // With no rows both messages are due, in this order; with rows, none.
    const std::vector<std::string> noRowsMessage{"Data Delete！", NoPointWarning(pointsPath)};
    Require(outlets.messages == (records.empty() ? noRowsMessage : std::vector<std::string>{}),
            "unexpected messages");
    // Asked of the table itself: a row left behind would turn up in the next input's package.
    auto count = store.database->Prepare("SELECT count(*) FROM DemoTable");
    std::string_view rows;
    Require(count.Step() && count.Text(0, rows) && rows == "0", "DemoTable not emptied");
    return 0;
}

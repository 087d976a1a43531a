// The staging store's part of a packaging run and nothing else: what no run that stages every
// row can go below. `prepare` expands a point list into the rows a run stages, once and
// untimed; `run` maps those rows and does exactly the store work of a run, on a connection
// opened the way the run opens it: BEGIN IMMEDIATE, the inserts (64 rows to a statement, values
// bound in place), the ordered select stepping every row and reading all six column texts, the
// DELETE and the COMMIT.
//   floor_package prepare POINTS ROWS
//   floor_package run ROWS DATABASE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/staged_rows.h"
#include "core/decimal_value.h"
#include "io/output_file.h"
#include "staging/demo_table.h"
#include "staging/sqlite_statement.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"

namespace {

using namespace tarvelin;

constexpr std::size_t kColumns = 6;
constexpr std::size_t kGroupRows = 64;

// ROWS: the row count (64 bits), then 6 x count + 1 offsets (32 bits) into the texts that
// follow, so value i is texts[offset[i], offset[i + 1]).
int Prepare(const char* pointsPath, const char* rowsPath) {
    PointListFile reader;
    if (Status status = reader.Open(pointsPath); !status) {
        return bench::Failed(status);
    }
    std::vector<std::uint32_t> offsets{0};
    std::string texts;
    const Status read = bench::EachStagedRow(reader, [&](const PointRow& row) {
        for (const std::string_view value :
             {row.Id, row.Latit, row.Lonit, row.Speet, row.Angle, row.Type}) {
            texts += value;
            offsets.push_back(static_cast<std::uint32_t>(texts.size()));
        }
    });
    if (!read) {
        return bench::Failed(read);
    }
    const std::uint64_t rows = (offsets.size() - 1) / kColumns;
    OutputFile out;
    if (Status status = out.Open(rowsPath); !status) {
        return bench::Failed(status);
    }
    out.Write(&rows, sizeof rows);
    out.Write(offsets.data(), offsets.size() * sizeof offsets[0]);
    out.Write(texts);
    if (Status status = out.Commit(); !status) {
        return bench::Failed(status);
    }
    return 0;
}

struct MappedRows {
    std::uint64_t count = 0;
    const std::uint32_t* offsets = nullptr;
    const char* texts = nullptr;

    std::string_view Value(std::size_t i) const {
        return {texts + offsets[i], offsets[i + 1] - offsets[i]};
    }
};

bool Map(const char* path, MappedRows& rows) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size < 8) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, std::strerror(errno));
        return false;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    ::close(fd);
    if (base == MAP_FAILED) {
        std::fprintf(stderr, "cannot map %s: %s\n", path, std::strerror(errno));
        return false;
    }
    std::memcpy(&rows.count, base, sizeof rows.count);
    rows.offsets = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(base) + 8);
    rows.texts = reinterpret_cast<const char*>(rows.offsets + rows.count * kColumns + 1);
    return true;
}

std::string InsertSql(std::size_t rows) {
    std::string sql = "INSERT INTO DemoTable (Id, Latit, Lonit, Speet, Angle, Type) VALUES ";
    for (std::size_t row = 0; row < rows; ++row) {
        sql += row == 0 ? "(?,?,?,?,?,?)" : ",(?,?,?,?,?,?)";
    }
    return sql;
}

// Inserts `count` rows from `first` with `statement`, which holds that many.
void Insert(staging::SqliteStatement& statement, const MappedRows& rows, std::size_t first,
            std::size_t count) {
    for (std::size_t i = 0; i < count * kColumns; ++i) {
        statement.BindText(static_cast<int>(i) + 1, rows.Value(first * kColumns + i));
    }
    statement.Exec();
}

// The checksum of every text read back keeps the reads from being optimised away.
std::uint64_t StoreWork(staging::StagingDatabase& database, const MappedRows& rows) {
    database.Begin();
    {
        auto group = database.Prepare(InsertSql(kGroupRows));
        auto single = database.Prepare(InsertSql(1));
        std::size_t row = 0;
        for (; row + kGroupRows <= rows.count; row += kGroupRows) {
            Insert(group, rows, row, kGroupRows);
        }
        for (; row < rows.count; ++row) {
            Insert(single, rows, row, 1);
        }
    }
    std::uint64_t checksum = 0;
    {
        auto select = database.Prepare(staging::SelectByLatitude(database, tarvelin::DecimalKey));
        while (select.Step()) {
            for (int column = 0; column < static_cast<int>(kColumns); ++column) {
                std::string_view text;
                select.Text(column, text);
                checksum += text.size() + (text.empty() ? 0 : text[0]);
            }
        }
    }
    database.Execute(staging::kDeleteAll);
    database.Commit();
    return checksum;
}

int Run(const char* rowsPath, const char* databasePath) {
    MappedRows rows;
    if (!Map(rowsPath, rows)) {
        return 1;
    }
    try {
        staging::StagingDatabase database(databasePath);
        const std::uint64_t checksum = StoreWork(database, rows);
        std::printf("%llu rows, checksum %llu\n", static_cast<unsigned long long>(rows.count),
                    static_cast<unsigned long long>(checksum));
    } catch (const staging::StagingError& e) {
        std::fprintf(stderr, "%s: %s\n", databasePath, e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc == 4 ? argv[1] : "";
    if (command == "prepare") {
        return Prepare(argv[2], argv[3]);
    }
    if (command == "run") {
        return Run(argv[2], argv[3]);
    }
    std::fprintf(stderr,
                 "usage: floor_package prepare POINTS ROWS\n"
                 "       floor_package run ROWS DATABASE\n");
    return 2;
}

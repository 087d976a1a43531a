/*
 * Lists the records of a data package on standard output, as an aligned table or as CSV. Run opens
 * the package with its companion, writes the column names, then takes entries from the reader one
 * by one and writes each before asking for the next. EntryRow turns an entry into texts, and
 * FormatRow lays out those texts and the header alike. The reader's status after the loop decides
 * the result before the output's own does.
 */
#include <fmt/format.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "cli/command.h"
#include "cli/commands.h"
#include "cli/standard_output.h"
#include "core/number_text.h"
#include "device/companion.h"
#include "device/package_reader.h"

namespace tarvelin::cli {

namespace {

// Ties the names, the widths and Row together. A new column needs this count raised and an entry
// at the same place in all three; a width left out would silently be 0.
constexpr std::size_t kColumns = 9;
constexpr std::array<std::string_view, kColumns> kColumnNames = {
    "index", "latitude", "longitude", "lat24", "lon24", "heading", "speed/10", "type", "id",
};
constexpr std::array<std::size_t, kColumns> kColumnWidths = {9, 12, 12, 9, 9, 7, 8, 4, 11};

using Row = std::array<std::string, kColumns>;

Row EntryRow(const PackageEntry& entry) {
    const PackageRecord& record = entry.record;
    // The order is that of kColumnNames. The heading is doubled here, so a stored half angle of 45
    // prints as 90, while the speed is printed as stored.
    return {
        DecimalText(entry.index),
        DegreesText(record.lat),
        DegreesText(record.lon),
        DecimalText(std::uint64_t{entry.lat24}),
        DecimalText(std::uint64_t{entry.lon24}),
        DecimalText(std::uint64_t{2u * record.halfAngle}),
        DecimalText(std::uint64_t{record.speed}),
        DecimalText(std::uint64_t{record.type}),
        DecimalText(std::int64_t{record.id}),
    };
}

// Right-aligned columns, or comma-separated values.
std::string FormatRow(const auto& cells, bool csv) {
    std::string line;
    for (std::size_t i = 0; i < kColumns; ++i) {
        const std::string_view cell = cells[i];
        if (csv) {
            line += i == 0 ? "" : ",";
        } else {
            line.append(i == 0 ? 0 : 1, ' ');
            // The comparison keeps the unsigned subtraction from wrapping: in a column 9 wide,
            // "42" gets 7 spaces, and a text of 10 characters gets none and is printed whole.
            line.append(kColumnWidths[i] > cell.size() ? kColumnWidths[i] - cell.size() : 0, ' ');
        }
        line += cell;
    }
    return line + "\n";
}

class DumpCommand : public Command {
  public:
    explicit DumpCommand(CLI::App& app);

  private:
    Status Run() override;

    std::string package_;
    std::string companion_;
    bool csv_ = false;
};

Status DumpCommand::Run() {
    const std::filesystem::path package = package_;
    const std::filesystem::path companion =
        companion_.empty() ? CompanionPath(package) : std::filesystem::path(companion_);
    PackageReader reader;
    if (Status opened = reader.Open(package, companion); !opened) {
        return opened;
    }
    StandardOutput out;
    // With --csv standard output carries nothing but the table, and the rest is a status text.
    const std::string about =
        fmt::format("date: {}\nrecords: {}\n", reader.Date(), reader.RecordCount());
    if (csv_) {
        // quiet_ drops the date and count only with --csv; in the table form they are part of the
        // output.
        if (!quiet_) {
            std::fputs(about.c_str(), stderr);
        }
    } else {
        out.Write(about);
    }
    out.Write(FormatRow(kColumnNames, csv_));
    PackageEntry entry;
    while (reader.Next(entry)) {
        out.Write(FormatRow(EntryRow(entry), csv_));
    }
    const Status written = out.Close();
    // Rows already written are closed off first, so a read fault does not hold them back. The read
    // fault then outranks a failure of the output.
    if (!reader.ReadStatus()) {
        return reader.ReadStatus();
    }
    return written;
}

DumpCommand::DumpCommand(CLI::App& app)
    : Command(app, "dump",
              "Print the records of a data package and check its layout byte by byte.") {
    Describe(
        "Latitude and longitude come from the companion's full values; lat24 and lon24 are the\n"
        "main file's 24-bit values. heading is twice the stored half angle; speed/10 is the\n"
        "stored speed in tens. Any layout fault is reported with its file and byte offset,\n"
        "and the exit status is then 1.",
        {"tarvelin-cli dump dog.bin",
         "tarvelin-cli dump dog.bin --companion other/GpsData16Bit.bin --csv > records.csv"});
    Options().add_option("PACKAGE", package_, "the main package file")->required();
    Options().add_option("--companion", companion_,
                         "the companion file (default: GpsData16Bit.bin in PACKAGE's folder)");
    Options().add_flag("--csv", csv_, "print the records as CSV with a header line");
}

}  // namespace

std::unique_ptr<Command> MakeDumpCommand(CLI::App& app) {
    return std::make_unique<DumpCommand>(app);
}

}  // namespace tarvelin::cli

// Arbitrary bytes as a package through the reader, the parser that meets foreign .bin files.
// The input is a companion file, preceded by a count byte and that many (offset, byte) edits of
// the main file, which is laid out from the companion by a plain reading of the rules; so inputs
// reach deep into a package whose 1 MB of filler no input could hold. Whatever the reader
// accepts must be exactly what the writer gives for the records and the date it read.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "device/companion.h"
#include "device/package_reader.h"
#include "device/package_writer.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace tarvelin;
using namespace tarvelin::fuzz;

// The main file a companion implies: the same header, each record's bytes 1-3, 5-7 and 9-11,
// four zero bytes after every 28 records, the same trailer, and the filler up to 2 MiB. Built in
// `main`, whose megabyte the caller keeps from input to input: fresh pages for each would cost
// more than the checks.
void MakeMainFile(std::string_view companion, std::string& main) {
    main.assign(companion.substr(0, std::min<std::size_t>(companion.size(), 512)));
    std::size_t offset = main.size();
    std::size_t records = 0;
    for (; companion.size() >= 512 + 512 && offset + 16 <= companion.size() - 512; offset += 16) {
        const std::string_view record = companion.substr(offset, 16);
        main += record.substr(1, 3);
        main += record.substr(5, 3);
        main += record.substr(9, 3);
        if (++records % 28 == 0) {
            main.append(4, '\0');
        }
    }
    main += companion.substr(std::min(offset, companion.size()));
    if (main.size() < 0x200000) {
        main.append(2048 * 512, '\xff');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty()) {
        return 0;
    }
    const std::size_t edits = static_cast<std::uint8_t>(input[0]) % 4;
    if (input.size() < 1 + 4 * edits) {
        return 0;
    }
    const std::string_view companion = input.substr(1 + 4 * edits);
    static std::string main;
    MakeMainFile(companion, main);
    for (std::size_t i = 0; i < edits && !main.empty(); ++i) {
        const auto* edit = data + 1 + 4 * i;
        const std::size_t at = (std::size_t{edit[0]} << 16 | std::size_t{edit[1]} << 8 | edit[2]);
        main[at % main.size()] = static_cast<char>(edit[3]);
    }
    const auto mainPath = ScratchFolder() / "package.bin";
    const auto companionPath = ScratchFolder() / "companion.bin";
    WriteBytes(mainPath, main);
    WriteBytes(companionPath, companion);

    PackageReader reader;
    std::vector<PackageRecord> records;
    if (reader.Open(mainPath, companionPath)) {
        PackageEntry entry;
        while (reader.Next(entry)) {
            Require(entry.index == records.size(), "records come in order");
            records.push_back(entry.record);
        }
    }
    if (!reader.ReadStatus()) {
        Require(!reader.ReadStatus().Message().empty(), "a failure is named");
        if (const auto& fault = reader.Fault()) {
            const std::uint64_t length = fault->file == mainPath ? main.size() : companion.size();
            Require(fault->offset <= length, "a fault lies within its file");
        }
        return 0;
    }
    Require(records.size() == reader.RecordCount(), "every record was read");

    const std::string& date = reader.Date();
    const PackageDate headerDate{std::stoi(date.substr(0, 4)), std::stoi(date.substr(4, 2)),
                                 std::stoi(date.substr(6, 2))};
    const auto rewritten = ScratchFolder() / "rewritten.bin";
    PackageWriter writer;
    Require(writer.Open(rewritten).Ok(), "the rewrite opens");
    writer.WriteHeaders(headerDate);
    for (const PackageRecord& record : records) {
        writer.Write(record);
    }
    Require(writer.Commit().Ok(), "the rewrite is written");
    Require(SameBytes(rewritten, main), "an accepted main file is what the writer gives");
    Require(SameBytes(CompanionPath(rewritten), companion),
            "an accepted companion is what the writer gives");
    return 0;
}

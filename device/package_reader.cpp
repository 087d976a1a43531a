/*
 * Walks a main file and its companion in step, taking the companion's values as the source from
 * which the main file's bytes are recomputed and compared. Open completes an interrupted commit,
 * then checks the main header, the lengths and the companion header; each call of Next takes one
 * record from both files, and the trailers once the count is used up. The checks report through
 * status_: a layout fault also sets fault_, while a read error leaves it empty. Once status_ has
 * failed, Next keeps returning false, so a caller has to look at ReadStatus() to tell the end from
 * a failure.
 */
#include "device/package_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/number_text.h"
#include "io/file_set.h"
#include "io/stale_temporaries.h"

namespace tarvelin {

namespace {

template <std::size_t N>
std::uint32_t BigEndian(const std::uint8_t* bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < N; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// The inverse of CompanionRecordBytes wherever it has one; re-encoding the result shows any
// byte the writer could not have produced.
PackageRecord DecodeCompanionRecord(const std::array<std::uint8_t, kCompanionRecordSize>& bytes) {
    PackageRecord record;
    record.lat = static_cast<std::int32_t>(BigEndian<4>(bytes.data()));
    record.lon = static_cast<std::int32_t>(BigEndian<4>(bytes.data() + 4));
    // Byte 8 is left out: it is the high half of a two-byte field that CompanionRecordBytes always
    // fills with zero, so anything else there shows up when Next compares the re-encoded record.
    record.halfAngle = bytes[9];
    record.speed = bytes[10];
    record.type = bytes[11];
    record.id = static_cast<std::int32_t>(BigEndian<4>(bytes.data() + 12));
    return record;
}

template <std::size_t N>
std::optional<std::size_t> FirstDifference(const std::array<std::uint8_t, N>& found,
                                           const std::array<std::uint8_t, N>& expected) {
    const auto at = std::mismatch(found.begin(), found.end(), expected.begin());
    if (at.first == found.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(at.first - found.begin());
}

}  // namespace

Status PackageReader::Open(const std::filesystem::path& packagePath,
                           const std::filesystem::path& companionPath) {
    // A writer killed while it placed the pair left a record from which its commit completes.
    for (const auto& folder : {FolderOf(packagePath), FolderOf(companionPath)}) {
        if (status_ = CompleteCommit(folder); !status_) {
            return status_;
        }
    }
    // ReadMainHeader() has already put its failure in status_, so one return serves both cases.
    if (status_ = main_.Open(packagePath); !status_ || !ReadMainHeader()) {
        return status_;
    }
    if (status_ = companion_.Open(companionPath); !status_) {
        return status_;
    }
    // CheckLengths() goes first because it sets count_ and foreign_, which ReadHeaders() uses; the
    // result is dropped since status_ holds it.
    CheckLengths() && ReadHeaders();
    return status_;
}

bool PackageReader::CheckLengths() {
    const std::uint64_t companionLength = companion_.Length();
    const std::optional<std::uint64_t> records = RecordsOfCompanionLength(companionLength);
    if (!records) {
        return Fail(companion_, companionLength,
                    fmt::format("the file is {} bytes long, not {} plus {} per record",
                                companionLength, kHeaderSize + kTrailerSize, kCompanionRecordSize));
    }
    count_ = *records;
    // For 30 records the companion has 1024 + 30 * 16 = 1504 bytes, and the main file 1024 + 270 +
    // 4 = 1298 plus 1048576 of filler, 1049874 in all.
    const std::uint64_t expected = MainFileLength(count_);
    if (main_.Length() != expected) {
        // Two whole packages of different sizes: the companion is another package's, which
        // the headers will tell.
        if (const auto mainRecords = RecordsOfMainLength(main_.Length())) {
            // Returning true lets ReadHeaders() fetch the companion's date for the message; it
            // then fails on foreign_ even when the two headers match.
            foreign_ = Foreign{std::min(main_.Length(), expected), *mainRecords};
            return true;
        }
        return Fail(main_, std::min(main_.Length(), expected),
                    fmt::format("the file is {} bytes long, but the {} records of \"{}\" need {}",
                                main_.Length(), count_, companion_.Path().string(), expected));
    }
    return true;
}

// Before the companion is looked at: a file that does not begin with a package's header block is
// no package at all, whatever the companion beside it holds.
bool PackageReader::ReadMainHeader() {
    // The unread rest of mainHeader_ stays zero, which is neither a digit nor 0xFF, so a short
    // file faults at its end at the latest: 20 good bytes give a fault at offset 20.
    const std::size_t size = std::min<std::uint64_t>(main_.Length(), kHeaderSize);
    if (!Read(main_, mainHeader_.data(), size)) {
        return false;
    }
    if (const auto fault = CheckHeader(mainHeader_)) {
        // Bytes past a short file's end are not read: the fault is that it ends there.
        const bool ended = fault->offset >= size;
        return Fail(main_, ended ? size : fault->offset,
                    fmt::format("no dated header, so this is no data package ({})",
                                ended ? "the file ends within the header" : fault->what));
    }
    return true;
}

bool PackageReader::ReadHeaders() {
    std::array<std::uint8_t, kHeaderSize> companionHeader{};
    if (!Read(companion_, companionHeader.data(), companionHeader.size())) {
        return false;
    }
    if (const auto fault = CheckHeader(companionHeader)) {
        return Fail(companion_, fault->offset, fault->what);
    }
    // Both headers have passed CheckHeader, so they can differ only in the date digits. Another
    // package's companion with the same date and count passes here; a difference in its records is
    // left for Next to find.
    const auto at = FirstDifference(companionHeader, mainHeader_);
    if (at || foreign_) {
        const std::string_view mainDate(reinterpret_cast<const char*>(mainHeader_.data()),
                                        kDateDigits);
        const std::string_view companionDate(reinterpret_cast<const char*>(companionHeader.data()),
                                             kDateDigits);
        return NotItsCompanion(
            foreign_ ? main_ : companion_, foreign_ ? foreign_->offset : *at,
            fmt::format("it holds {} records dated {}, the package {} dated {}", count_,
                        companionDate, foreign_ ? foreign_->mainRecords : count_, mainDate));
    }
    date_.assign(mainHeader_.begin(), mainHeader_.begin() + kDateDigits);
    return true;
}

bool PackageReader::Next(PackageEntry& entry) {
    if (!status_ || finished_) {
        return false;
    }
    if (next_ == count_) {
        finished_ = true;
        // Both files now stand at their trailers, as the padding of a last full group was read
        // along with its last record.
        const std::uint64_t mainTrailerEnd = MainLengthBeforeFiller(count_);
        if (CheckTrailer(main_, mainTrailerEnd)) {
            CheckTrailer(companion_, CompanionFileLength(count_));
        }
        return false;
    }
    // Taken before the reads move on, so that a fault can be placed at its exact byte.
    const std::uint64_t mainOffset = main_.Offset();
    const std::uint64_t companionOffset = companion_.Offset();
    std::array<std::uint8_t, kMainRecordSize> mainBytes{};
    std::array<std::uint8_t, kCompanionRecordSize> companionBytes{};
    if (!Read(main_, mainBytes.data(), mainBytes.size()) ||
        !Read(companion_, companionBytes.data(), companionBytes.size())) {
        return false;
    }
    const PackageRecord record = DecodeCompanionRecord(companionBytes);
    const auto companionExpected = CompanionRecordBytes(record);
    if (const auto at = FirstDifference(companionBytes, companionExpected)) {
        return Fail(companion_, companionOffset + *at,
                    fmt::format("record {} has {} where {} belongs", next_,
                                HexByte(companionBytes[*at]), HexByte(companionExpected[*at])));
    }
    // The main record cannot be decoded and compared instead, as it has only 24 bits of each
    // coordinate: a longitude of 18000000 is stored there as 1222784.
    const auto mainExpected = MainRecordBytes(record);
    if (const auto at = FirstDifference(mainBytes, mainExpected)) {
        return Fail(
            main_, mainOffset + *at,
            fmt::format("record {0} has {1} where record {0} of \"{2}\" (offset {3}) gives {4}",
                        next_, HexByte(mainBytes[*at]), companion_.Path().string(), companionOffset,
                        HexByte(mainExpected[*at])));
    }
    ++next_;
    // next_ already counts this record, so padding is read after indices 27, 55 and so on; with 30
    // records, once.
    if (next_ % kRecordsPerGroup == 0) {
        const std::uint64_t paddingOffset = main_.Offset();
        std::array<std::uint8_t, kGroupPadding> padding{};
        if (!Read(main_, padding.data(), padding.size())) {
            return false;
        }
        const auto* nonZero = std::find_if(padding.begin(), padding.end(),
                                           [](std::uint8_t byte) { return byte != 0; });
        if (nonZero != padding.end()) {
            return Fail(main_,
                        paddingOffset + static_cast<std::uint64_t>(nonZero - padding.begin()),
                        fmt::format("{} after record {}, where the four zero bytes closing a "
                                    "group of {} belong",
                                    HexByte(*nonZero), next_ - 1, kRecordsPerGroup));
        }
    }
    // Filled only after the checks above, so a call that returns false leaves entry as it was.
    entry.index = next_ - 1;
    entry.record = record;
    // Read as unsigned from the file's own bytes, so a latitude of -50000 appears as 16727216.
    entry.lat24 = BigEndian<3>(mainBytes.data());
    entry.lon24 = BigEndian<3>(mainBytes.data() + 3);
    return true;
}

// Everything after the records is 0xFF: the trailer, then in a main file the filler if any.
bool PackageReader::CheckTrailer(InputFile& file, std::uint64_t trailerEnd) {
    std::array<std::uint8_t, 4096> chunk{};
    while (file.Offset() < file.Length()) {
        const std::uint64_t start = file.Offset();
        const auto size =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), file.Length() - start));
        if (!Read(file, chunk.data(), size)) {
            return false;
        }
        // The search stops at size: a shorter last chunk leaves bytes of the previous one behind
        // it.
        const auto* bad = std::find_if(chunk.begin(), chunk.begin() + size,
                                       [](std::uint8_t byte) { return byte != kFill; });
        if (bad != chunk.begin() + size) {
            // A chunk can span trailer and filler, so the byte's own offset decides which is
            // named: with 30 records the trailer takes offsets 786 to 1297 and the filler begins
            // at 1298.
            const std::uint64_t offset = start + static_cast<std::uint64_t>(bad - chunk.begin());
            return Fail(file, offset,
                        fmt::format("{} in the {}, where 0xFF belongs", HexByte(*bad),
                                    offset < trailerEnd ? "trailer" : "filler"));
        }
    }
    return true;
}

bool PackageReader::Read(InputFile& file, void* out, std::size_t size) {
    if (!file.Read(out, size)) {
        status_ = file.ReadStatus();
        return false;
    }
    return true;
}

bool PackageReader::NotItsCompanion(const InputFile& file, std::uint64_t offset,
                                    const std::string& shapes) {
    // Fail() goes first for the sake of fault_; the status_ it sets is then replaced by the fuller
    // message.
    Fail(file, offset, shapes);
    status_ = Status::Error(fmt::format(
        "The companion \"{}\" does not belong to \"{}\": {}. Another package written in this "
        "folder since has replaced it; package \"{}\" again",
        companion_.Path().string(), main_.Path().string(), shapes, main_.Path().string()));
    return false;
}

bool PackageReader::Fail(const InputFile& file, std::uint64_t offset, std::string what) {
    // The message is built before the text is moved into fault_; in the other order it would
    // format a moved-from string.
    status_ = Status::Error(
        fmt::format("Layout fault in \"{}\" at offset {}: {}", file.Path().string(), offset, what));
    fault_ = LayoutFault{file.Path(), offset, std::move(what)};
    // The constant false lets a check end with a plain return of Fail().
    return false;
}

}  // namespace tarvelin

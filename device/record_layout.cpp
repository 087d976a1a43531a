/*
 * Turns records and dates into the exact bytes of a package, and works back from a file's length
 * to its record count. The record functions serve both sides: the writer stores what they return,
 * and the reader compares what it finds with it. CheckHeader accepts the shape that HeaderBlock
 * produces, whatever the eight digits are.
 */
#include "device/record_layout.h"

#include <fmt/format.h>

#include "core/decimal_value.h"
#include "core/number_text.h"

namespace tarvelin {

namespace {

template <std::size_t N>
void PutBigEndian(std::uint8_t* out, std::uint32_t value) {
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * (N - 1 - i)));
    }
}

}  // namespace

std::array<std::uint8_t, kMainRecordSize> MainRecordBytes(const PackageRecord& record) {
    std::array<std::uint8_t, kMainRecordSize> bytes{};
    // Three bytes take the low 24 bits: 1250000 is stored as 13 12 D0, and -50000 as FF 3C B0.
    PutBigEndian<3>(bytes.data(), static_cast<std::uint32_t>(record.lat));
    PutBigEndian<3>(bytes.data() + 3, static_cast<std::uint32_t>(record.lon));
    bytes[6] = record.halfAngle;
    bytes[7] = record.speed;
    bytes[8] = record.type;
    return bytes;
}

std::array<std::uint8_t, kCompanionRecordSize> CompanionRecordBytes(const PackageRecord& record) {
    std::array<std::uint8_t, kCompanionRecordSize> bytes{};
    PutBigEndian<4>(bytes.data(), static_cast<std::uint32_t>(record.lat));
    PutBigEndian<4>(bytes.data() + 4, static_cast<std::uint32_t>(record.lon));
    // halfAngle is one byte in a two-byte field, so byte 8 is always 0.
    PutBigEndian<2>(bytes.data() + 8, record.halfAngle);
    bytes[10] = record.speed;
    bytes[11] = record.type;
    PutBigEndian<4>(bytes.data() + 12, static_cast<std::uint32_t>(record.id));
    return bytes;
}

std::array<std::uint8_t, kHeaderSize> HeaderBlock(const PackageDate& date) {
    std::array<std::uint8_t, kHeaderSize> block{};
    block.fill(kFill);
    const int digits[kDateDigits] = {date.year / 1000, date.year / 100, date.year / 10, date.year,
                                     date.month / 10,  date.month,      date.day / 10,  date.day};
    for (std::size_t i = 0; i < kDateDigits; ++i) {
        // The added 10 and second remainder keep the digit within 0 to 9 for a negative number
        // too: -3 becomes 7.
        block[i] = static_cast<std::uint8_t>('0' + (digits[i] % 10 + 10) % 10);
    }
    return block;
}

std::optional<std::uint64_t> RecordsOfMainLength(std::uint64_t length) {
    // With its filler or without: each group of records takes kGroupBytes.
    constexpr std::uint64_t kGroupBytes = kRecordsPerGroup * kMainRecordSize + kGroupPadding;
    // A candidate count stands only if MainFileLength gives the same length back. For 1049874 the
    // first pass finds 114718, which would itself need filler, and the second finds 30. A length
    // from 2097152 to 3145727 can fit two counts, 114688 apart; the one without filler is tried
    // first and returned.
    for (const std::uint64_t filler :
         {std::uint64_t{0}, std::uint64_t{kFillerBlocks} * kFillerBlockSize}) {
        if (length < kHeaderSize + kTrailerSize + filler) {
            continue;
        }
        const std::uint64_t body = length - kHeaderSize - kTrailerSize - filler;
        const std::uint64_t records =
            body / kGroupBytes * kRecordsPerGroup + body % kGroupBytes / kMainRecordSize;
        if (MainFileLength(records) == length) {
            return records;
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> RecordsOfCompanionLength(std::uint64_t length) {
    const std::uint64_t frame = kHeaderSize + kTrailerSize;
    // A file of just header and trailer, 1024 bytes, gives 0 records, which is a valid count and
    // not nullopt.
    if (length < frame || (length - frame) % kCompanionRecordSize != 0) {
        return std::nullopt;
    }
    return (length - frame) / kCompanionRecordSize;
}

std::optional<HeaderFault> CheckHeader(std::span<const std::uint8_t, kHeaderSize> header) {
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (i < kDateDigits && !IsDigit(static_cast<char>(header[i]))) {
            return HeaderFault{
                i, fmt::format("date byte {} is not an ASCII digit", HexByte(header[i]))};
        }
        if (i >= kDateDigits && header[i] != kFill) {
            return HeaderFault{
                i, fmt::format("header byte {} where 0xFF belongs", HexByte(header[i]))};
        }
    }
    return std::nullopt;
}

}  // namespace tarvelin

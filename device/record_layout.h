#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarvelin {

struct PackageRecord {
    std::int32_t id = 0;
    std::int32_t lat = 0;  // degrees x 100000
    std::int32_t lon = 0;  // degrees x 100000
    std::uint8_t halfAngle = 0;
    std::uint8_t speed = 0;  // tens
    std::uint8_t type = 0;

    bool operator==(const PackageRecord&) const = default;
};

struct PackageDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

inline constexpr std::size_t kHeaderSize = 512;
inline constexpr std::size_t kDateDigits = 8;  // the header's first bytes, YYYYMMDD
inline constexpr std::size_t kTrailerSize = 512;
inline constexpr std::size_t kMainRecordSize = 9;
inline constexpr std::size_t kCompanionRecordSize = 16;
inline constexpr std::size_t kRecordsPerGroup = 28;
inline constexpr std::size_t kGroupPadding = 4;
// The byte of header padding, trailers and filler.
inline constexpr std::uint8_t kFill = 0xFF;
// A main file shorter than this after its trailer gets kFillerBlocks more blocks of kFill.
inline constexpr std::uint64_t kFillerThreshold = 0x200000;
inline constexpr std::size_t kFillerBlocks = 2048;
inline constexpr std::size_t kFillerBlockSize = 512;

// The main file up to the end of its trailer, for `records` records.
constexpr std::uint64_t MainLengthBeforeFiller(std::uint64_t records) {
    return kHeaderSize + kMainRecordSize * records + kGroupPadding * (records / kRecordsPerGroup) +
           kTrailerSize;
}
constexpr bool GetsFiller(std::uint64_t lengthBeforeFiller) {
    return lengthBeforeFiller < kFillerThreshold;
}
// File lengths for `records` records; the main file's includes the filler when it gets one.
constexpr std::uint64_t MainFileLength(std::uint64_t records) {
    const std::uint64_t length = MainLengthBeforeFiller(records);
    return GetsFiller(length) ? length + kFillerBlocks * kFillerBlockSize : length;
}
constexpr std::uint64_t CompanionFileLength(std::uint64_t records) {
    return kHeaderSize + kCompanionRecordSize * records + kTrailerSize;
}
// The record counts whose files have these lengths; nullopt where none has.
std::optional<std::uint64_t> RecordsOfMainLength(std::uint64_t length);
std::optional<std::uint64_t> RecordsOfCompanionLength(std::uint64_t length);

// The main record keeps the low 24 bits of a latitude or longitude; a value outside
// 0..0xFFFFFF (negative, or 167.77216 degrees and more) is read by the device as Low24Bits.
inline constexpr std::int32_t kLow24Bits = 0xFFFFFF;
constexpr bool FitsIn24Bits(std::int32_t value) { return value >= 0 && value <= kLow24Bits; }
constexpr std::int32_t Low24Bits(std::int32_t value) { return value & kLow24Bits; }

std::array<std::uint8_t, kMainRecordSize> MainRecordBytes(const PackageRecord& record);
std::array<std::uint8_t, kCompanionRecordSize> CompanionRecordBytes(const PackageRecord& record);
std::array<std::uint8_t, kHeaderSize> HeaderBlock(const PackageDate& date);

// Where a header block departs from eight ASCII date digits followed by kFill: the offset and
// what stands there. The one test of a package header, for readers and for telling a package
// from a point list.
struct HeaderFault {
    std::size_t offset = 0;
    std::string what;
};
std::optional<HeaderFault> CheckHeader(std::span<const std::uint8_t, kHeaderSize> header);

}  // namespace tarvelin

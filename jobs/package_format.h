#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "headings.h"
#include "output_file.h"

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
inline constexpr const char* kCompanionName = "GpsData16Bit.bin";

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

// A row's six values viewed where they already stand (a line's fields, a column's text), so
// that encoding needs no strings of its own.
struct RowFields {
    std::string_view Id;
    std::string_view Latit;
    std::string_view Lonit;
    std::string_view Speet;
    std::string_view Angle;
    std::string_view Type;
};

PackageRecord EncodeFields(const RowFields& row);
PackageRecord EncodeRow(const StagingRow& row);
// EncodeRow's latitude or longitude: degrees x 100000, truncated toward zero.
std::int32_t EncodeDegrees(std::string_view degrees);
// EncodeRow's type byte.
std::uint8_t EncodeType(std::string_view type);

// The main record keeps the low 24 bits of a latitude or longitude; a value outside
// 0..0xFFFFFF (negative, or 167.77216 degrees and more) is read by the device as Low24Bits.
inline constexpr std::int32_t kLow24Bits = 0xFFFFFF;
constexpr bool FitsIn24Bits(std::int32_t value) { return value >= 0 && value <= kLow24Bits; }
constexpr std::int32_t Low24Bits(std::int32_t value) { return value & kLow24Bits; }

std::array<std::uint8_t, kMainRecordSize> MainRecordBytes(const PackageRecord& record);
std::array<std::uint8_t, kCompanionRecordSize> CompanionRecordBytes(const PackageRecord& record);
std::array<std::uint8_t, kHeaderSize> HeaderBlock(const PackageDate& date);

// "GpsData16Bit.bin" in the package's own folder, the name devices look for.
std::filesystem::path CompanionPath(const std::filesystem::path& packagePath);

// Empty when the package and its companion are two files; otherwise the message that refuses
// the package path, because writing one would destroy the other.
std::string CompanionClash(const std::filesystem::path& packagePath);

// The local date, read once at the start of an export.
PackageDate Today();

// Writes the main package file and its companion side by side. Both go through OutputFile, so
// nothing replaces an existing package until Commit() has finished both files.
class PackageWriter {
  public:
    bool Open(const std::filesystem::path& packagePath, std::string& error);
    void WriteHeaders(const PackageDate& date);
    void Write(const PackageRecord& record);
    // Writes the trailers and the filler, then puts both files in place. On failure `error`
    // names the file and the reason, and neither target has been touched.
    bool Commit(std::string& error) { return Finish(error) && Place(error); }
    // Commit in two steps, for callers that must settle something else in between: Finish()
    // writes and syncs everything, and only Place() touches the targets.
    bool Finish(std::string& error);
    bool Place(std::string& error);
    // Drops both files; the targets stay as they were.
    void Abandon();

  private:
    OutputFile main_;
    OutputFile companion_;
    std::uint8_t groupCounter_ = 0;
};

}  // namespace tarvelin

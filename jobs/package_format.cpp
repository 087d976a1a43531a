/*
 * Encodes staging rows as fixed-size binary records and writes each to a package and its
 * companion. EncodeFields() turns the texts into numbers, which are then laid out big-endian:
 * narrower in the main record, wider and with the identifier in the companion. PackageWriter
 * expects Open(), WriteHeaders(), a Write() for each record, Finish() and then Place(). Only the
 * main file gets group padding and filler, so the two files differ in length.
 */
#include "jobs/package_format.h"

#include <time.h>

#include <algorithm>
#include <string_view>

#include "jobs/decimal_value.h"

namespace tarvelin {

namespace {

bool SameLettersIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Folds A to Z only, so the locale plays no part and other bytes, such as those of UTF-8
    // letters, must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// Values wrap instead of saturating: 256 gives 0 and -1 gives 255.
std::uint8_t LowByte(std::int64_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Writes the low N bytes, highest first: with N = 3, 0x00123456 becomes 12 34 56. N may be at most
// 4, since a shift by 32 bits or more is undefined.
template <std::size_t N>
void PutBigEndian(std::uint8_t* out, std::uint32_t value) {
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * (N - 1 - i)));
    }
}

static_assert(kTrailerSize <= kFillerBlockSize, "trailers are cut from the filler block");
const std::array<std::uint8_t, kFillerBlockSize> kFillBlock = [] {
    std::array<std::uint8_t, kFillerBlockSize> block{};
    block.fill(kFill);
    return block;
}();

}  // namespace

PackageRecord EncodeRow(const StagingRow& row) {
    return EncodeFields(RowFields{row.Id, row.Latit, row.Lonit, row.Speet, row.Angle, row.Type});
}

PackageRecord EncodeFields(const RowFields& row) {
    PackageRecord record;
    record.id = Trunc(DecimalValue(row.Id));
    record.lat = EncodeDegrees(row.Latit);
    record.lon = EncodeDegrees(row.Lonit);
    // Passing through the unsigned type keeps the low 16 bits, so 40000 becomes -25536. Halving
    // then lets a compass heading fit one byte: 359 gives 179.
    const auto angle =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(Trunc(DecimalValue(row.Angle))));
    record.halfAngle = LowByte(angle / 2);
    // Speed is stored in tens and cut, not rounded: "87" gives 8. From 2560 on the byte wraps to 0
    // again.
    record.speed = LowByte(Trunc(DecimalValue(row.Speet) / 10.0));
    record.type = EncodeType(row.Type);
    return record;
}

std::int32_t EncodeDegrees(std::string_view degrees) {
    // The unit is a hundred-thousandth of a degree, and what is finer is cut off: "116.5" gives
    // 11650000 and "0.000019" gives 1.
    return Trunc(DecimalValue(degrees) * 100000.0);
}

std::uint8_t EncodeType(std::string_view type) { return LowByte(Trunc(DecimalValue(type))); }

std::array<std::uint8_t, kMainRecordSize> MainRecordBytes(const PackageRecord& record) {
    std::array<std::uint8_t, kMainRecordSize> bytes{};
    // Three bytes hold values up to 16777215, or 167.77215 degrees. Higher ones lose their top
    // bits, so 170 degrees, 17000000, is stored as 222784; the companion keeps all 32 bits.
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
    // The value is a single byte, so the first of these two is 0.
    PutBigEndian<2>(bytes.data() + 8, record.halfAngle);
    bytes[10] = record.speed;
    bytes[11] = record.type;
    PutBigEndian<4>(bytes.data() + 12, static_cast<std::uint32_t>(record.id));
    return bytes;
}

std::array<std::uint8_t, kHeaderSize> HeaderBlock(const PackageDate& date) {
    std::array<std::uint8_t, kHeaderSize> block{};
    block.fill(kFill);
    // Only the last digit of each quotient is used: a year of 2024 gives 2, 20, 202 and 2024,
    // hence 2, 0, 2 and 4.
    const int digits[8] = {date.year / 1000, date.year / 100, date.year / 10, date.year,
                           date.month / 10,  date.month,      date.day / 10,  date.day};
    for (std::size_t i = 0; i < 8; ++i) {
        // A remainder takes the sign of the dividend, so 10 is added and the remainder taken
        // again: -3 gives 7, and the byte is a digit for any input.
        block[i] = static_cast<std::uint8_t>('0' + (digits[i] % 10 + 10) % 10);
    }
    return block;
}

std::filesystem::path CompanionPath(const std::filesystem::path& packagePath) {
    return std::filesystem::path(packagePath).replace_filename(kCompanionName);
}

std::string CompanionClash(const std::filesystem::path& packagePath) {
    const std::filesystem::path companion = CompanionPath(packagePath);
    // Case is ignored: on a FAT memory card, the usual way to a device, both names are one
    // file. Links count too, as the writer follows them.
    std::error_code ignored;
    // With an error code, equivalent() returns false instead of throwing, for instance when
    // neither file exists yet.
    if (!SameLettersIgnoringAsciiCase(packagePath.filename().string(), kCompanionName) &&
        !std::filesystem::equivalent(packagePath, companion, ignored)) {
        return {};
    }
    return "Cannot create \"" + packagePath.string() + "\": the package and its companion \"" +
           companion.string() + "\" would be the same file; give the package another name";
}

PackageDate Today() {
    const time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    // The system counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool PackageWriter::Open(const std::filesystem::path& packagePath, std::string& error) {
    groupCounter_ = 0;
    if (const std::string clash = CompanionClash(packagePath); !clash.empty()) {
        error = clash;
        return false;
    }
    if (!main_.Open(packagePath, error)) {
        return false;
    }
    if (!companion_.Open(CompanionPath(packagePath), error)) {
        // The files are opened as a pair, so the main one is given up when its companion cannot be
        // made.
        main_.Abandon();
        return false;
    }
    return true;
}

void PackageWriter::WriteHeaders(const PackageDate& date) {
    const auto header = HeaderBlock(date);
    main_.Write(header.data(), header.size());
    companion_.Write(header.data(), header.size());
}

void PackageWriter::Write(const PackageRecord& record) {
    const auto mainBytes = MainRecordBytes(record);
    const auto companionBytes = CompanionRecordBytes(record);
    main_.Write(mainBytes.data(), mainBytes.size());
    companion_.Write(companionBytes.data(), companionBytes.size());
    // Counts records so that zero padding follows each full group in the main file; a last group
    // that is not full gets none.
    if (++groupCounter_ == kRecordsPerGroup) {
        groupCounter_ = 0;
        static constexpr std::uint8_t kPadding[kGroupPadding] = {};
        main_.Write(kPadding, sizeof kPadding);
    }
}

bool PackageWriter::Finish(std::string& error) {
    main_.Write(kFillBlock.data(), kTrailerSize);
    // Asked after the trailer was written, because the size that decides on the filler includes
    // it.
    if (GetsFiller(main_.Size())) {
        for (std::size_t i = 0; i < kFillerBlocks; ++i) {
            main_.Write(kFillBlock.data(), kFillBlock.size());
        }
    }
    companion_.Write(kFillBlock.data(), kTrailerSize);
    // The companion is finished only if the main file was, and a failure of either drops both.
    if (!main_.Finish(error) || !companion_.Finish(error)) {
        Abandon();
        return false;
    }
    return true;
}

bool PackageWriter::Place(std::string& error) {
    // Comes after a successful Finish(). The companion is placed only once the main file is in
    // place.
    return main_.Place(error) && companion_.Place(error);
}

void PackageWriter::Abandon() {
    main_.Abandon();
    companion_.Abandon();
}

}  // namespace tarvelin

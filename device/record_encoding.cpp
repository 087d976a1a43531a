/*
 * Turns a row's values into the integers a package stores by scaling them, cutting off fractions
 * and, for the three one-byte fields, keeping the low byte, so large values wrap instead of being
 * capped.
 */
#include "device/record_encoding.h"

#include "core/decimal_value.h"

namespace tarvelin {

namespace {

std::uint8_t LowByte(std::int64_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

PackageRecord EncodeRecord(const PointRow& row) { return EncodeValues(ParseRow(row)); }

PackageRecord EncodeValues(const PointValues& values) {
    PackageRecord record;
    record.id = EncodeId(values.id);
    record.lat = EncodeDegrees(values.latit);
    record.lon = EncodeDegrees(values.lonit);
    record.halfAngle = EncodeHalfAngle(values.angle);
    record.speed = EncodeSpeed(values.speet);
    record.type = EncodeType(values.type);
    return record;
}

std::int32_t EncodeDegrees(double degrees) { return Trunc(degrees * 100000.0); }

std::int32_t EncodeId(double id) { return Trunc(id); }

// A speed of 2600 gives 260, which is stored as 4.
std::uint8_t EncodeSpeed(double speed) { return LowByte(Trunc(speed / 10.0)); }

std::uint8_t EncodeType(double type) { return LowByte(Trunc(type)); }

std::uint8_t EncodeHalfAngle(double angle) {
    // An angle of -1 becomes 0xFFFF, then -1 again, and halves to 0, where an unsigned halving
    // would store 255; -10 gives -5, stored as 251.
    const auto heading = static_cast<std::int16_t>(static_cast<std::uint16_t>(Trunc(angle)));
    return LowByte(heading / 2);
}

}  // namespace tarvelin

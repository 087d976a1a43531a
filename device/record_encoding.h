#pragma once

#include <cstdint>

#include "core/point_row.h"
#include "device/record_layout.h"

namespace tarvelin {

// A staged row as the device stores it; each text is read once.
PackageRecord EncodeRecord(const PointRow& row);
PackageRecord EncodeValues(const PointValues& values);
// A latitude or longitude: degrees x 100000, truncated toward zero.
std::int32_t EncodeDegrees(double degrees);
std::int32_t EncodeId(double id);
// The speed in tens, its low byte.
std::uint8_t EncodeSpeed(double speed);
// The type byte.
std::uint8_t EncodeType(double type);
// The heading as the device stores it: half of its low 16 bits, read as signed.
std::uint8_t EncodeHalfAngle(double angle);

}  // namespace tarvelin

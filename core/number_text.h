#pragma once

#include <cstdint>
#include <string>

namespace tarvelin {

// Numbers as text for reports, the same in every locale.
std::string DecimalText(std::int64_t value);
std::string DecimalText(std::uint64_t value);
// The shortest text that reads back as the same double.
std::string DecimalText(double value);
// Degrees from a count of 0.00001 degrees, always with five decimals: -3386784 is "-33.86784".
std::string DegreesText(std::int64_t hundredThousandths);
// "0x0A"
std::string HexByte(std::uint8_t value);

}  // namespace tarvelin

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelin {

// Numbers as text for reports, the same in every locale.
std::string DecimalText(std::int64_t value);
std::string DecimalText(std::uint64_t value);
// The shortest text that reads back as the same double.
std::string DecimalText(double value);
// The shortest text without an exponent that reads back as the same double: 1e-05 is
// "0.00001". For point lists, whose readers and checks know no exponent.
std::string PlainDecimalText(double value);
// Degrees from a count of 0.00001 degrees, always with five decimals: -3386784 is "-33.86784".
std::string DegreesText(std::int64_t hundredThousandths);
// A count and its noun, singular for one: "1 point", "2 points"; `many` where the plural is
// not the noun with an "s".
std::string CountText(std::uint64_t count, std::string_view one);
std::string CountText(std::uint64_t count, std::string_view one, std::string_view many);
// "0x0A"
std::string HexByte(std::uint8_t value);

}  // namespace tarvelin

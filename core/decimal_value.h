#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarvelin {

// The decimal parse used wherever a text becomes a number: leading white space, an optional
// sign, digits with an optional '.' fraction and an optional exponent, stopping at the first
// byte that cannot continue the number. No number at all gives 0.0. Locale-independent; "inf",
// "nan" and hexadecimal are not numbers. An overflowing value gives +/-infinity.
double DecimalValue(std::string_view text);
// Every integer of up to this many digits (below 2^53) and every power of ten up to 10^22 is
// an exact double.
inline constexpr std::size_t kExactDecimalDigits = 15;
// DecimalValue of a plain decimal already scanned: its sign, its digits as one integer (up to
// kExactDecimalDigits of them) and how many of them follow the point. Both are exact doubles,
// so one division rounds correctly, as from_chars does, at a fraction of its cost.
inline double ExactDecimalValue(bool negative, std::uint64_t digits, std::size_t fractionDigits) {
    constexpr std::array<double, kExactDecimalDigits + 1> kPowersOfTen = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double value = static_cast<double>(digits) / kPowersOfTen[fractionDigits];
    return negative ? -value : value;
}
// How many bytes of `text` DecimalValue reads, leading white space included; 0 when it finds
// no number.
std::size_t DecimalLength(std::string_view text);

// A 64-bit integer that orders as `value` does, -0 and 0 alike, so that a sort compares
// integers instead of reals. `value` is not NaN (DecimalValue never gives one).
std::int64_t OrderKey(double value);
// OrderKey of DecimalValue(text): how the export orders latitudes.
std::int64_t DecimalKey(std::string_view text);

// An ASCII digit, whatever the locale.
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Rounds toward zero into a signed 32-bit integer, saturating at the type's limits
// (infinities included); NaN gives 0.
std::int32_t Trunc(double value);

}  // namespace tarvelin

#pragma once

#include <cstdint>
#include <string_view>

namespace tarvelin {

// The decimal parse used wherever a text becomes a number: leading white space, an optional
// sign, digits with an optional '.' fraction and an optional exponent, stopping at the first
// byte that cannot continue the number. No number at all gives 0.0. Locale-independent; "inf",
// "nan" and hexadecimal are not numbers. An overflowing value gives +/-infinity.
double DecimalValue(std::string_view text);

// Rounds toward zero into a signed 32-bit integer, saturating at the type's limits
// (infinities included); NaN gives 0.
std::int32_t Trunc(double value);

}  // namespace tarvelin

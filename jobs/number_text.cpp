/*
 * Formats numbers with std::to_chars, so the text does not depend on the locale and a double gets
 * the shortest form that reads back as the same value.
 */
#include "jobs/number_text.h"

#include <charconv>

namespace tarvelin {

namespace {

template <typename T>
std::string ToChars(T value) {
    // Enough for the longest results, 20 characters for a 64-bit integer and 24 for a double, so
    // the call cannot run out of room.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

}  // namespace

std::string DecimalText(std::int64_t value) { return ToChars(value); }

std::string DecimalText(std::uint64_t value) { return ToChars(value); }

std::string DecimalText(double value) { return ToChars(value); }

std::string DegreesText(std::int64_t hundredThousandths) {
    const bool negative = hundredThousandths < 0;
    // Unsigned, so that the most negative value has a magnitude too.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(hundredThousandths)
                                             : static_cast<std::uint64_t>(hundredThousandths);
    std::string fraction = ToChars(magnitude % 100000);
    // Restores the leading zeros of the fraction: 12300045 gives "123.00045", not "123.45".
    fraction.insert(0, 5 - fraction.size(), '0');
    // The sign is added separately because a whole part of 0 cannot carry it: -5 gives "-0.00005".
    return (negative ? "-" : "") + ToChars(magnitude / 100000) + "." + fraction;
}

std::string HexByte(std::uint8_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {'0', 'x', kDigits[value >> 4], kDigits[value & 0x0F]};
}

}  // namespace tarvelin

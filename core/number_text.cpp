#include "core/number_text.h"

#include <fmt/compile.h>

#include <charconv>

namespace tarvelin {

std::string DecimalText(std::int64_t value) { return fmt::format_int(value).str(); }

std::string DecimalText(std::uint64_t value) { return fmt::format_int(value).str(); }

// std::to_chars, not fmt: fmt writes 0.0001 as "0.0001" where the shortest text is "1e-04".
std::string DecimalText(double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

std::string CountText(std::uint64_t count, std::string_view one) {
    return CountText(count, one, std::string(one) + "s");
}

std::string CountText(std::uint64_t count, std::string_view one, std::string_view many) {
    return DecimalText(count) + " " + std::string(count == 1 ? one : many);
}

std::string PlainDecimalText(double value) {
    // Room for the longest: 309 digits before the point, or 324 zeros and 17 digits after it.
    char digits[400];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr;
    return std::string(digits, end);
}

std::string DegreesText(std::int64_t hundredThousandths) {
    // Unsigned, so that the most negative value has a magnitude too.
    const bool negative = hundredThousandths < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(hundredThousandths)
                                             : static_cast<std::uint64_t>(hundredThousandths);
    return fmt::format(FMT_COMPILE("{}{}.{:05}"), negative ? "-" : "", magnitude / 100000,
                       magnitude % 100000);
}

std::string HexByte(std::uint8_t value) { return fmt::format(FMT_COMPILE("0x{:02X}"), value); }

}  // namespace tarvelin

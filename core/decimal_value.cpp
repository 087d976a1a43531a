#include "core/decimal_value.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarvelin {

namespace {

// The C locale's white space, as the C runtime's parse skips it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::size_t SkipDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
    }
    return at;
}

// Decimal exponent of the leading significant digit, for telling an overflow from an underflow
// when the value cannot be represented.
bool MagnitudeIsLarge(std::string_view mantissa, std::string_view exponent) {
    long long lead = 0;
    const std::size_t point = mantissa.find('.');
    const std::size_t intDigits = point == std::string_view::npos ? mantissa.size() : point;
    bool found = false;
    for (std::size_t i = 0; i < mantissa.size() && !found; ++i) {
        if (mantissa[i] >= '1' && mantissa[i] <= '9') {
            lead = i < intDigits ? static_cast<long long>(intDigits - 1 - i)
                                 : -static_cast<long long>(i - intDigits);
            found = true;
        }
    }
    long long exp = 0;
    std::size_t at = 0;
    const bool negative = !exponent.empty() && exponent[0] == '-';
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) {
        at = 1;
    }
    // Capped far beyond any text's length, so the digit count can never outweigh the cap.
    for (; at < exponent.size() && exp < 100'000'000'000'000'000; ++at) {
        exp = exp * 10 + (exponent[at] - '0');
    }
    return lead + (negative ? -exp : exp) >= 0;
}

// Where DecimalValue finds the parts of its number in a text.
struct DecimalScan {
    bool negative = false;
    std::size_t start = 0;        // the first digit or '.'
    std::size_t mantissaEnd = 0;  // the end of the digits and fraction
    std::size_t end = 0;          // the end of the number, exponent included
    // The digits as an integer, exact while there are no more than kExactDecimalDigits of them (it
    // wraps, unused, beyond).
    std::uint64_t mantissa = 0;
    std::size_t digits = 0;  // 0: no number at all
    std::size_t fractionDigits = 0;
};

DecimalScan Scan(std::string_view text) {
    DecimalScan scan;
    std::size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        scan.negative = text[at] == '-';
        ++at;
    }
    scan.start = at;
    const auto takeDigits = [&] {
        const std::size_t first = at;
        for (; at < text.size() && IsDigit(text[at]); ++at) {
            scan.mantissa = scan.mantissa * 10 + static_cast<std::uint64_t>(text[at] - '0');
        }
        return at - first;
    };
    scan.digits = takeDigits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        scan.fractionDigits = takeDigits();
        scan.digits += scan.fractionDigits;
    }
    scan.mantissaEnd = at;
    if (scan.digits > 0 && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exp = at + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) {
            ++exp;
        }
        const std::size_t expEnd = SkipDigits(text, exp);
        if (expEnd > exp) {
            at = expEnd;
        }
    }
    scan.end = at;
    return scan;
}

}  // namespace

double DecimalValue(std::string_view text) {
    const DecimalScan scan = Scan(text);
    if (scan.digits == 0) {
        return 0.0;
    }
    const bool negative = scan.negative;
    if (scan.digits <= kExactDecimalDigits && scan.end == scan.mantissaEnd) {
        return ExactDecimalValue(negative, scan.mantissa, scan.fractionDigits);
    }

    const std::string_view number = text.substr(scan.start, scan.end - scan.start);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        const std::string_view mantissa = text.substr(scan.start, scan.mantissaEnd - scan.start);
        const std::string_view exponent =
            scan.end > scan.mantissaEnd
                ? text.substr(scan.mantissaEnd + 1, scan.end - scan.mantissaEnd - 1)
                : std::string_view{};
        value =
            MagnitudeIsLarge(mantissa, exponent) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

std::size_t DecimalLength(std::string_view text) {
    const DecimalScan scan = Scan(text);
    return scan.digits == 0 ? 0 : scan.end;
}

std::int64_t OrderKey(double value) {
    // Adding 0.0 turns -0 into +0. The bits of a non-negative double grow with its value; those
    // of a negative one grow with its magnitude, so their other bits are flipped.
    const auto bits = std::bit_cast<std::int64_t>(value + 0.0);
    return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

std::int64_t DecimalKey(std::string_view text) { return OrderKey(DecimalValue(text)); }

std::int32_t Trunc(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= -2147483649.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace tarvelin

#include "gis_writers/gis_numbers.h"

#include <array>
#include <charconv>
#include <climits>
#include <string_view>

namespace tarvelin {

namespace {

// Room for every finite double in fixed notation with the decimals asked here.
using Digits = std::array<char, 400>;

std::string_view Printed(Digits& digits, double value, std::chars_format format, int precision) {
    const auto [end, failed] =
        std::to_chars(digits.data(), digits.data() + digits.size(), value, format, precision);
    return failed == std::errc() ? std::string_view(digits.data(), end - digits.data())
                                 : std::string_view();
}

// `number` without the zeros that end a mantissa with a point, but the one right after the
// point; an exponent is kept whole, with a capital E. (GDAL also cuts the zeros that end an
// exponent, writing 1.5e20 as "1.5E+2": a value that reads back as 150.)
void AppendTrimmed(std::string& out, std::string_view number) {
    const std::size_t exponent = number.find('e');
    std::string_view mantissa = number.substr(0, exponent);
    if (mantissa.find('.') != std::string_view::npos) {
        while (mantissa.size() > 2 && mantissa.back() == '0' &&
               mantissa[mantissa.size() - 2] != '.') {
            mantissa.remove_suffix(1);
        }
    }
    out.append(mantissa);
    if (exponent != std::string_view::npos) {
        out.append(1, 'E').append(number.substr(exponent + 1));
    }
}

void AppendCoordinate(std::string& out, double value) {
    Digits digits;
    const bool small = value > -1 && value < 1;
    const std::size_t start = out.size();
    AppendTrimmed(out, Printed(digits, value,
                               small ? std::chars_format::fixed : std::chars_format::general, 17));
    if (out.find_first_not_of("0123456789", start) == std::string::npos) {
        out.append(".0");
    }
}

bool IsSmallWholeNumber(double value) {
    return value >= INT_MIN && value <= INT_MAX && value == static_cast<int>(value);
}

void AppendSmallWholeNumber(std::string& out, double value) {
    std::array<char, 16> digits;
    const auto printed =
        std::to_chars(digits.data(), digits.data() + digits.size(), static_cast<int>(value));
    out.append(digits.data(), printed.ptr);
}

}  // namespace

void AppendTrimmedFixed(std::string& out, double value, int decimals) {
    Digits digits;
    AppendTrimmed(out, Printed(digits, value, std::chars_format::fixed, decimals));
}

void AppendFixed(std::string& out, double value, int decimals) {
    Digits digits;
    out.append(Printed(digits, value, std::chars_format::fixed, decimals));
}

void AppendShortReal(std::string& out, double value) {
    Digits digits;
    out.append(Printed(digits, value, std::chars_format::general, 15));
}

void AppendCoordinatePair(std::string& out, double x, double y, char separator) {
    const bool whole = IsSmallWholeNumber(x) && IsSmallWholeNumber(y);
    const auto append = whole ? AppendSmallWholeNumber : AppendCoordinate;
    append(out, x);
    out += separator;
    append(out, y);
}

}  // namespace tarvelin

/*
 * Pins how field text becomes a double, how a double becomes a 32-bit integer and how doubles map
 * to sortable keys. DecimalValue reads the longest numeric prefix and falls back to 0; it is
 * checked against a table, against strtod on fixed and generated texts, and on extreme lengths.
 * Trunc and OrderKey are checked at the edges of their ranges, where a plain cast or a comparison
 * of raw bits would go wrong.
 */
#include "core/decimal_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace tarvelin {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Holds a std::string, not a pointer, so that built texts such as 400 nines fit in the same table.
struct ParseCase {
    std::string text;
    double expected;
};

TEST(DecimalValueTest, ParsesTheLongestNumericPrefix) {
    // Leading white space and one sign are accepted, then digits with at most one point. An
    // exponent counts only if digits follow, so "1e+" is 1. "0x10" stops at the x and gives 0, and
    // the words for infinity and NaN are not read. "\t-0012.50e1z" is -12.5 times 10, or -125.
    const ParseCase cases[] = {
        {"", 0.0},
        {"abc", 0.0},
        {"12", 12.0},
        {" \t\n\v\f\r12.5", 12.5},
        {"+7", 7.0},
        {"-7", -7.0},
        {"+-7", 0.0},
        {"- 7", 0.0},
        {"\t-0012.50e1z", -125.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"5.", 5.0},
        {".", 0.0},
        {"-.", 0.0},
        {"1e5", 100000.0},
        {"1E+2", 100.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"1e-x", 1.0},
        {"2.5E-3x", 0.0025},
        {"e5", 0.0},
        {".e5", 0.0},
        {"1,5", 1.0},
        {"1.2.3", 1.2},
        {"12 34", 12.0},
        {"0x10", 0.0},
        {"0X1p4", 0.0},
        {"inf", 0.0},
        {"-infinity", 0.0},
        {"nan", 0.0},
        {"NAN(1)", 0.0},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {std::string(400, '9'), kInf},
        {"1e99999999999999999999", kInf},
        {"1e-400", 0.0},
        {"1e-99999999999999999999", 0.0},
    };
    for (const auto& c : cases) {
        // The comparison is exact, but -0.0 equals 0.0, so the sign of a zero goes unchecked here.
        EXPECT_EQ(DecimalValue(c.text), c.expected) << '"' << c.text << '"';
    }
}

// The C library's strtod reads the same grammar in the C locale, apart from "inf", "nan" and
// hexadecimal, which these texts cannot form; it serves as the oracle for odd mixtures.
TEST(DecimalValueTest, AgreesWithStrtodOnDecimalTexts) {
    // The sign bit is compared separately because == cannot tell -0.0 from 0.0.
    auto expectSame = [](const std::string& text) {
        const double expected = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(DecimalValue(text), expected) << '"' << text << '"';
        ASSERT_EQ(std::signbit(DecimalValue(text)), std::signbit(expected)) << '"' << text << '"';
    };
    // The package stores trunc(value x 100000): only correct rounding gives the same bytes.
    for (const char* text : {"22.54321",
                             "113.12345",
                             "-33.86785",
                             "9007199254740993",
                             "0.1000000000000000055511151231257827",
                             "123456789012345678901234567890",
                             "4.9e-324",
                             "2.4703282292062328e-324",
                             "2.2250738585072011e-308",
                             "1e-320",
                             "1.7976931348623157e308",
                             "1.7976931348623159e308",
                             "179769313486231580793728971405301e276",
                             "-0",
                             "-0.0",
                             "999999999999999",
                             "9999999999999999",
                             ".999999999999999",
                             "0.9999999999999999",
                             "89.99999999999999",
                             "-74.73885999999999",
                             "5.",
                             ".5"}) {
        // The list holds hard rounding cases. For example, 9007199254740993 is 2^53 + 1, halfway
        // between two doubles, and 2.4703282292062328e-324 lies just above half the smallest
        // subnormal, so it must round up and not to zero.
        expectSame(text);
    }
    // Plain decimals as point lists hold them, up to and past 15 digits, the point anywhere.
    std::uint32_t digitSeed = 99;
    // Lengths run from 1 to 18 digits. The fixed seed makes a failure repeatable, and the unsigned
    // arithmetic wraps by definition.
    for (int i = 0; i < 100000; ++i) {
        std::string text = i % 3 == 0 ? "-" : "";
        const std::size_t digits = 1 + i % 18;
        digitSeed = digitSeed * 1103515245u + 12345u;
        // Ranges from 0 to digits. At 0 the text starts with the point; at digits the loop never
        // reaches it, and the text is an integer.
        const std::size_t point = (digitSeed >> 16) % (digits + 1);
        for (std::size_t j = 0; j < digits; ++j) {
            if (j == point) text += '.';
            digitSeed = digitSeed * 1103515245u + 12345u;
            text += static_cast<char>('0' + (digitSeed >> 16) % 10);
        }
        expectSame(text);
    }
    // Digits are repeated so that they outnumber the signs, points and exponent letters, and many
    // texts get past their first characters.
    const std::string alphabet = " +-.eE,01234567890123456789012345678901234567890123456789";
    std::uint32_t seed = 4242;
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const std::size_t length = 1 + i % 30;
        for (std::size_t j = 0; j < length; ++j) {
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % alphabet.size()];
        }
        expectSame(text);
    }
}

// Which way an unrepresentable value falls depends on the digits and the exponent together;
// either may be millions of characters long.
TEST(DecimalValueTest, VeryLongMantissaAndExponentDecideTogether) {
    const std::string zeros(10'000'000, '0');
    // The value is 10^(10000000 - 99999999), far below the smallest double. Capping the exponent
    // early, say at 1000000, would leave a positive power and give infinity instead.
    EXPECT_EQ(DecimalValue("1" + zeros + "e-99999999"), 0.0);
    // The mirror case: 10^(-10000001 + 99999999) is far too large, though the digits alone would
    // vanish to zero.
    EXPECT_EQ(DecimalValue("0." + zeros + "1e99999999"), kInf);
}

TEST(DecimalValueTest, StopsAtEmbeddedNul) {
    // The length of 4 takes in the NUL and the 3 behind it. The literal is split because "\03"
    // would be read as one octal escape.
    EXPECT_EQ(DecimalValue(std::string_view("12\0"
                                            "3",
                                            4)),
              12.0);
}

// Converting an out-of-range double or a NaN with a plain cast is undefined in C++, so these cases
// need defined results: the nearest limit, and 0 for NaN.
TEST(TruncTest, RoundsTowardZeroAndSaturates) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const struct {
        double value;
        std::int32_t expected;
    } cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {1.9, 1},
        {-1.9, -1},
        {-0.5, 0},
        {2147483647.0, kMax},
        {2147483647.9, kMax},
        {2147483648.0, kMax},
        {1e300, kMax},
        {kInf, kMax},
        {-2147483648.0, kMin},
        {-2147483648.9, kMin},
        {-2147483649.0, kMin},
        {-1e300, kMin},
        {-kInf, kMin},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trunc(c.value), c.expected) << c.value;
    }
}

// Each value orders strictly above the one before it, except where it equals it.
TEST(OrderKeyTest, OrdersAsTheValuesDo) {
    // The two zeros have different bits but compare equal, so they must share a key. The negative
    // values check that the order is not reversed below zero, as it would be with raw bits.
    const double ascending[] = {
        -kInf, -1e300,   -22.500009999999996,     -22.50000999999999, -4.9e-324,          -0.0,
        0.0,   4.9e-324, 2.2250738585072014e-308, 22.500009999999996, 22.500009999999999, 1e300,
        kInf};
    for (std::size_t i = 1; i < std::size(ascending); ++i) {
        const double a = ascending[i - 1];
        const double b = ascending[i];
        // The expectation comes from comparing the doubles themselves, so the equal zeros need no
        // special case.
        EXPECT_EQ(OrderKey(a) < OrderKey(b), a < b) << a << " " << b;
        EXPECT_EQ(OrderKey(a) == OrderKey(b), a == b) << a << " " << b;
    }
}

}  // namespace
}  // namespace tarvelin

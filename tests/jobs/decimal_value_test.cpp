/*
 * Checks, through tables of inputs and exact results, how text becomes a double and how a double
 * becomes a 32-bit integer. Parsing skips leading whitespace, takes the longest decimal prefix and
 * ignores what follows; text with no such prefix gives 0. Hexadecimal, infinity and NaN spellings
 * get no special meaning, so "0x10" stops after its first zero. Numbers too large become infinity,
 * which Trunc then clamps to the integer limits.
 */
#include "jobs/decimal_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tarvelin {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct ParseCase {
    std::string text;
    double expected;
};

TEST(DecimalValueTest, ParsesTheLongestNumericPrefix) {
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
        // The comparison is exact, with no tolerance, so an error of one unit in the last place
        // fails.
        EXPECT_EQ(DecimalValue(c.text), c.expected) << '"' << c.text << '"';
    }
}

// The package stores trunc(value x 100000): only a correctly rounded parse gives the same bytes.
TEST(DecimalValueTest, RoundsCorrectly) {
    // 9007199254740993 is 2^53 + 1, halfway between two doubles; the tie goes to the even one,
    // 9007199254740992.
    const ParseCase cases[] = {
        {"22.54321", 22.54321},
        {"113.12345", 113.12345},
        {"-33.86785", -33.86785},
        {"0.1000000000000000055511151231257827", 0.1},
        {"9007199254740993", 9007199254740992.0},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"0.0000000000000000000000000000000000000001", 1e-40},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalValue(c.text), c.expected) << c.text;
    }
}

TEST(DecimalValueTest, StopsAtEmbeddedNul) {
    // The literal is split so that the 3 is not read as part of the octal escape, and the explicit
    // length 4 carries the view past the NUL.
    EXPECT_EQ(DecimalValue(std::string_view("12\0" "3", 4)), 12.0);
}

TEST(TruncTest, RoundsTowardZeroAndSaturates) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // The fraction is dropped before the limit matters: 2147483647.9 still yields the maximum by
    // truncation, while 2147483648.0 has to be clamped. NaN gives 0.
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

}  // namespace
}  // namespace tarvelin

/*
 * Checks the texts made from integers, doubles, coordinate counts and bytes, and that the double
 * forms read back to the same value through DecimalValue.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/decimal_value.h"

namespace tarvelin {
namespace {

TEST(NumberTextTest, IntegersInFull) {
    EXPECT_EQ(DecimalText(std::int64_t{-42}), "-42");
    // The smallest value has no positive counterpart in 64 bits, so it cannot be formatted by
    // negating it first.
    EXPECT_EQ(DecimalText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(DecimalText(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
}

TEST(NumberTextTest, ShortestDoubleThatReadsBack) {
    EXPECT_EQ(DecimalText(100.0), "100");
    EXPECT_EQ(DecimalText(0.1), "0.1");
    // The exponent form wins here because it is one character shorter than "0.0001".
    EXPECT_EQ(DecimalText(0.0001), "1e-04");
    EXPECT_EQ(DecimalText(-0.0), "-0");
}

// Plain decimals read back exactly through the point list's own parse, at both ends of the range.
TEST(NumberTextTest, PlainDecimalWithoutExponentThatReadsBack) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1e-05, "0.00001"},
        {-0.000009999999999999999, "-0.000009999999999999999"},
        {113.12345, "113.12345"},
        {1e21, "1000000000000000000000"},
        {-0.0, "-0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlainDecimalText(c.value), c.text);
        EXPECT_EQ(DecimalValue(PlainDecimalText(c.value)), c.value) << c.text;
    }
    for (const double extreme :
         {std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::max()}) {
        // The smallest subnormal and the largest magnitude need hundreds of digits when written
        // without an exponent.
        const std::string text = PlainDecimalText(extreme);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos);
        EXPECT_EQ(DecimalValue(text), extreme);
    }
}

TEST(NumberTextTest, DegreesAlwaysWithFiveDecimals) {
    // Counts are hundred-thousandths of a degree. For -5 the whole part is 0 and carries no sign,
    // so the minus has to be written separately.
    const struct {
        std::int64_t count;
        const char* text;
    } cases[] = {
        {-3386784, "-33.86784"},
        {0, "0.00000"},
        {5, "0.00005"},
        {-5, "-0.00005"},
        {16777215, "167.77215"},
        {std::numeric_limits<std::int64_t>::min(), "-92233720368547.75808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DegreesText(c.count), c.text) << c.count;
    }
}

TEST(NumberTextTest, HexByteIsTwoUpperCaseDigits) {
    EXPECT_EQ(HexByte(0x0A), "0x0A");
    EXPECT_EQ(HexByte(0xFF), "0xFF");
    EXPECT_EQ(HexByte(0), "0x00");
}

}  // namespace
}  // namespace tarvelin

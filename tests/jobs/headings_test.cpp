/*
 * Checks how a direction mode and an angle become a list of headings, and how that list becomes
 * staging rows. ExpandHeadings decides how many headings there are and what text each carries;
 * MakeRows copies the other slots unchanged into one row per heading. The row tests reuse the
 * compass list that the heading tests expect for mode "0".
 */
#include "jobs/headings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvelin {
namespace {

using Headings = std::vector<std::string>;

// Steps of 45 degrees, except that the last entry is 359 rather than 360.
const Headings kCompass{"0", "45", "90", "135", "180", "225", "270", "315", "359"};

TEST(ExpandHeadingsTest, FollowsTheDirectionMode) {
    // The first heading keeps the angle's text as given; the opposite one is worked out in whole
    // degrees. "359.9" counts as 359, and 359 + 180 = 539 comes back by 360 to "179". The mode is
    // matched as exact text, so " 0", "00" and "+2" all give a single heading.
    const struct {
        std::string mode;
        std::string angle;
        Headings expected;
    } cases[] = {
        {"2", "90", {"90", "270"}},
        {"2", "180", {"180", "0"}},
        {"2", "179", {"179", "359"}},
        {"2", "359.9", {"359.9", "179"}},
        {"2", "-90", {"-90", "90"}},
        {"2", "-200", {"-200", "-20"}},
        {"2", "-179.9", {"-179.9", "1"}},
        {"2", "540", {"540", "360"}},
        {"2", " 1e2x", {" 1e2x", "280"}},
        {"2", "", {"", "180"}},
        {"2", "abc", {"abc", "180"}},
        {"2", "-1e400", {"-1e400", "-2147483468"}},
        // The sum is 32-bit and wraps past the largest heading.
        {"2", "2147483600", {"2147483600", "-2147483516"}},
        {"2", "1e400", {"1e400", "-2147483469"}},
        {"0", "123", kCompass},
        {"0", "", kCompass},
        {"1", "123", {"123"}},
        {" 0", "123", {"123"}},
        {"00", "123", {"123"}},
        {"2 ", "123", {"123"}},
        {"+2", "123", {"123"}},
        {"", "123", {"123"}},
        {"", "", {""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpandHeadings(c.mode, c.angle), c.expected)
            << "mode \"" << c.mode << "\", angle \"" << c.angle << '"';
    }
}

TEST(MakeRowsTest, OneRowPerHeadingWithTheSlotsUntouched) {
    const FieldSlots twoWay{" 7", "113.12345", "22.54321 ", "3", "60", "2", "90"};
    // The slots hold longitude before latitude and the row holds them the other way round, so the
    // two lists differ in order.
    const StagingRow first{" 7", "22.54321 ", "113.12345", "60", "90", "3"};
    StagingRow second = first;
    second.Angle = "270";
    EXPECT_EQ(MakeRows(twoWay), (std::vector<StagingRow>{first, second}));

    FieldSlots everyWay = twoWay;
    everyWay[kMode] = "0";
    const auto rows = MakeRows(everyWay);
    ASSERT_EQ(rows.size(), kCompass.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        StagingRow expected = first;
        expected.Angle = kCompass[i];
        EXPECT_EQ(rows[i], expected);
    }

    // Refilled in place, a list that held more rows keeps none of them.
    std::vector<StagingRow> reused = rows;
    // The list shrinks from nine rows to two here, then to one below.
    MakeRows(twoWay, reused);
    EXPECT_EQ(reused, MakeRows(twoWay));
    FieldSlots oneWay = twoWay;
    oneWay[kMode] = "";
    MakeRows(oneWay, reused);
    EXPECT_EQ(reused, (std::vector<StagingRow>{first}));
}

}  // namespace
}  // namespace tarvelin

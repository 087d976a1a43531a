/*
 * Checks how a direction mode and an angle text expand into the list of headings to be stored.
 */
#include "core/headings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvelin {
namespace {

using Headings = std::vector<std::string>;

// Steps of 45 degrees, closed by 359 where 360 would stand.
const Headings kCompass{"0", "45", "90", "135", "180", "225", "270", "315", "359"};

TEST(ExpandHeadingsTest, FollowsTheDirectionMode) {
    // Mode "2" keeps the angle text as given and adds its opposite: the truncated angle plus 180,
    // less 360 once if that reaches 360, so 359.9 gives 179 and 540 gives 360. Modes are compared
    // as exact text; " 0", "00" and "+2" therefore yield the single angle.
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

}  // namespace
}  // namespace tarvelin

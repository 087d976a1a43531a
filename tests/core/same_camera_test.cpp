/*
 * Checks the rule that decides whether two camera points are the same camera, starting from its
 * parts. Great-circle distance is checked first, then the reading of the direction text. A table
 * of point pairs then joins both with type and heading at their exact limits. Limits are
 * inclusive, so the table sets values on a limit beside values just past it.
 */
#include "core/same_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tarvelin {
namespace {

Camera At(double lat, double lon, double heading = 0,
          DirectionKind direction = DirectionKind::kOneWay, std::uint8_t type = 1) {
    // Camera takes type before direction, the reverse of this helper's parameters.
    return {lat, lon, heading, type, direction};
}

TEST(SameCameraTest, HaversineKnowsTheSphere) {
    constexpr double kDegree = kEarthRadiusMetres * std::numbers::pi / 180;
    // Along a meridian, across the date line and over a pole the distance is the arc.
    EXPECT_NEAR(HaversineMetres(10, 20, 11, 20), kDegree, 1e-6);
    // The raw longitude difference is 359 degrees; only the sine's periodicity makes it one
    // degree.
    EXPECT_NEAR(HaversineMetres(0, 179.5, 0, -179.5), kDegree, 1e-6);
    EXPECT_NEAR(HaversineMetres(89.5, 0, 89.5, 180), kDegree, 1e-6);
    // Every point of a pole is the same place.
    EXPECT_NEAR(HaversineMetres(-90, 0, -90, 123), 0, 1e-6);
    EXPECT_NEAR(HaversineMetres(0, 0, 0, 180), kEarthRadiusMetres * std::numbers::pi, 1e-6);
    // The sine of infinity is NaN, which must come through rather than turn into a distance.
    EXPECT_TRUE(std::isnan(HaversineMetres(0, INFINITY, 0, 0)));
    // Whole turns change nothing.
    EXPECT_NEAR(HaversineMetres(10, 380, 11, 20), kDegree, 1e-6);
}

TEST(SameCameraTest, DirectionTypes) {
    EXPECT_EQ(DirectionKindOf("0"), DirectionKind::kAllRound);
    EXPECT_EQ(DirectionKindOf("2"), DirectionKind::kBothWays);
    // The text is matched exactly, not as a number: "00" and "2.0" fall back to one way.
    for (const char* oneWay : {"1", "", " 0", "00", "2.0", "3"}) {
        EXPECT_EQ(DirectionKindOf(oneWay), DirectionKind::kOneWay) << oneWay;
    }
}

TEST(SameCameraTest, EdgeCasesOfTheRule) {
    using enum DirectionKind;
    const Camera base = At(60, 24, 90);
    const Camera near = At(60, 24.0001, 90);
    // Taken from the function under test, so the limit equals the computed distance to the last
    // bit.
    const double apart = HaversineMetres(60, 24, 60, 24.0001);
    struct Case {
        const char* what;
        Camera a;
        Camera b;
        double metres;
        bool same;
    };
    // Heading differences fold at a full turn: 350 and 35 differ by 315, hence 45. A both-way
    // camera also covers its opposite: 100 gives 280, which is 45 from 325.
    const Case cases[] = {
        {"exactly D apart", base, near, apart, true},
        {"a hair beyond D", base, near, std::nextafter(apart, 0.0), false},
        {"the same place", base, base, 0, true},
        {"other type", base, At(60, 24, 90, kOneWay, 2), 30, false},
        {"exactly 45 degrees", base, At(60, 24, 135), 30, true},
        {"past 45 degrees", base, At(60, 24, 135.000001), 30, false},
        {"45 degrees across north", At(60, 24, 350), At(60, 24, 35), 30, true},
        {"46 degrees across north", At(60, 24, 350), At(60, 24, 36), 30, false},
        {"opposite carriageways", base, At(60, 24, 270), 30, false},
        {"both ways meets the opposite", At(60, 24, 90, kBothWays), At(60, 24, 270), 30, true},
        {"both ways, 45 from the opposite", At(60, 24, 100, kBothWays), At(60, 24, 325), 30, true},
        {"both ways, 46 from the opposite", At(60, 24, 100, kBothWays), At(60, 24, 326), 30, false},
        {"both ways on both", At(60, 24, 0, kBothWays), At(60, 24, 225, kBothWays), 30, true},
        {"both ways, crosswise", At(60, 24, 0, kBothWays), At(60, 24, 90, kBothWays), 30, false},
        {"all round and anything", At(60, 24, 0, kAllRound), At(60, 24, 180), 30, true},
        {"headings beyond a turn", At(60, 24, -90), At(60, 24, 630), 30, true},
        {"a heading beyond any number", At(60, 24, INFINITY), base, 30, false},
        {"all round, heading beyond any number", At(60, 24, INFINITY, kAllRound), base, 30, true},
        {"across the date line", At(0, 179.99999), At(0, -179.99999), 3, true},
        {"at the pole", At(90, 0, 90), At(90, 170, 90), 0.001, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameCameraDistance(c.a, c.b, c.metres).has_value(), c.same) << c.what;
        // The rule must be symmetric, so each pair is also tried swapped.
        EXPECT_EQ(SameCameraDistance(c.b, c.a, c.metres).has_value(), c.same) << c.what;
    }
}

}  // namespace
}  // namespace tarvelin

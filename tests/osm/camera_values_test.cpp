/*
 * Pins down how the texts of camera tags are read as speeds and directions, and how kinds of
 * camera become type numbers. The first two tests run tables through ReadSpeed and ReadDirection
 * and compare both the kind of the result and its number, since a text that gives no number is
 * expected to carry 0 as well. The last one checks the default types, a list of changes laid over
 * them, and lists that are refused as a whole.
 */
#include "osm/camera_values.h"

#include <gtest/gtest.h>

#include <string>

#include "osm/camera_types.h"

namespace tarvelin::osm {
namespace {

using SpeedKind = SpeedValue::Kind;
using DirectionKind = DirectionValue::Kind;

// Miles are converted and rounded to whole km/h, and 10.5 goes up to 11. Words such as "walk" are
// known to give no number, while other texts are not understood; the two kinds are kept apart
// although both carry 0. A text is not read in part: "50;30" does not give 50.
TEST(CameraValues, SpeedsInKmhMphAndWithoutANumber) {
    const struct {
        const char* text;
        SpeedKind kind;
        int kmh;
    } cases[] = {
        {"50", SpeedKind::kNumber, 50},         {" 50 km/h", SpeedKind::kNumber, 50},
        {"50kmh", SpeedKind::kNumber, 50},      {"50 kph", SpeedKind::kNumber, 50},
        {"30 mph", SpeedKind::kNumber, 48},  // 48.28
        {"25mph", SpeedKind::kNumber, 40},   // 40.23
        {"35 MPH", SpeedKind::kNumber, 56},  // 56.33
        {"10.5", SpeedKind::kNumber, 11},       {"none", SpeedKind::kNoNumber, 0},
        {"signals", SpeedKind::kNoNumber, 0},   {"walk", SpeedKind::kNoNumber, 0},
        {"DE:urban", SpeedKind::kNoNumber, 0},  {"RU:living_street", SpeedKind::kNoNumber, 0},
        {"fast", SpeedKind::kNotUnderstood, 0}, {"50;30", SpeedKind::kNotUnderstood, 0},
        {"-50", SpeedKind::kNotUnderstood, 0},  {"20 knots", SpeedKind::kNotUnderstood, 0},
        {"1e3", SpeedKind::kNotUnderstood, 0},  {"5000", SpeedKind::kNotUnderstood, 0},
        {"", SpeedKind::kNotUnderstood, 0},
    };
    for (const auto& c : cases) {
        const SpeedValue value = ReadSpeed(c.text);
        EXPECT_EQ(value.kind, c.kind) << c.text;
        EXPECT_EQ(value.kmh, c.kmh) << c.text;
    }
}

// Compass points lie 22.5 degrees apart and halves round up: NNE is 23, SSW 203, NNW 338. A
// heading that rounds to 360 becomes 0, as 359.6 does, but 361 is refused. A range runs clockwise
// from its first end and gives its middle: 315-45 spans 90 degrees, so the middle is 315 + 45 =
// 360, given as 0.
TEST(CameraValues, DirectionsAsDegreesCompassPointsRangesAndAlongTheWay) {
    const struct {
        const char* text;
        DirectionKind kind;
        int degrees;
    } cases[] = {
        {"90", DirectionKind::kHeading, 90},       {"123.6", DirectionKind::kHeading, 124},
        {"359.6", DirectionKind::kHeading, 0},     {"360", DirectionKind::kHeading, 0},
        {"N", DirectionKind::kHeading, 0},         {"NNE", DirectionKind::kHeading, 23},
        {"e", DirectionKind::kHeading, 90},        {"SSW", DirectionKind::kHeading, 203},
        {"NNW", DirectionKind::kHeading, 338},     {"45-135", DirectionKind::kHeading, 90},
        {"315-45", DirectionKind::kHeading, 0},    {"NE-SE", DirectionKind::kHeading, 90},
        {"forward", DirectionKind::kForward, 0},   {"backward", DirectionKind::kBackward, 0},
        {"both", DirectionKind::kBoth, 0},         {"forward;backward", DirectionKind::kBoth, 0},
        {"up", DirectionKind::kNotUnderstood, 0},  {"361", DirectionKind::kNotUnderstood, 0},
        {"-90", DirectionKind::kNotUnderstood, 0}, {"90;270", DirectionKind::kNotUnderstood, 0},
        {"45-", DirectionKind::kNotUnderstood, 0},
    };
    for (const auto& c : cases) {
        const DirectionValue value = ReadDirection(c.text);
        // The kind has to be compared too, because 0 degrees alone could be north, a direction
        // along the way or a text not understood.
        EXPECT_EQ(value.kind, c.kind) << c.text;
        EXPECT_EQ(value.degrees, c.degrees) << c.text;
    }
}

TEST(CameraTypes, DefaultsChangedByKindAndRefusedWhenNotAType) {
    const CameraTypes defaults;
    EXPECT_EQ(defaults.TypeOf("maxspeed"), 1);
    EXPECT_EQ(defaults.TypeOf("traffic_signals"), 2);
    EXPECT_EQ(defaults.TypeOf("average_speed"), 3);
    EXPECT_EQ(defaults.TypeOf("mindistance"), 4);
    EXPECT_EQ(defaults.TypeOf("check"), 5);
    EXPECT_EQ(defaults.TypeOf("toll"), 6);

    // Kinds named in the list take their number, 0 included. "toll" keeps its own 0 although
    // "others" is set to 7, "check" is not named and keeps its default 5, and "noise", which has
    // no number of its own, falls to "others".
    const Result<CameraTypes> changed = CameraTypes::WithChanges("average_speed=9,toll=0,others=7");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->TypeOf("average_speed"), 9);
    EXPECT_EQ(changed->TypeOf("toll"), 0);
    EXPECT_EQ(changed->TypeOf("check"), 5);
    EXPECT_EQ(changed->TypeOf("noise"), 7);

    // Each text breaks KIND=N in another way: no number, no kind, a number outside 0 to 255, an
    // empty entry after the comma, or something after the digits. One wrong entry refuses the list
    // even when the entry before it is good.
    for (const char* wrong : {"maxspeed", "maxspeed=", "=3", "maxspeed=256", "maxspeed=-1",
                              "maxspeed=1,", "maxspeed=1x"}) {
        const Result<CameraTypes> refused = CameraTypes::WithChanges(wrong);
        ASSERT_FALSE(refused) << wrong;
        EXPECT_EQ(refused.Failure().Kind(), MessageKind::kUsage);
    }
}

}  // namespace
}  // namespace tarvelin::osm

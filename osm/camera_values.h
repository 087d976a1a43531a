#pragma once

#include <optional>
#include <string_view>

namespace tarvelin::osm {

// What a `maxspeed` text gives a camera.
struct SpeedValue {
    enum class Kind {
        kNumber,         // km/h, or mph turned into km/h
        kNoNumber,       // none, signals, walk or a zone such as DE:urban: 0, counted by value
        kNotUnderstood,  // 0, counted by value
    };
    Kind kind = Kind::kNotUnderstood;
    int kmh = 0;
};

// "50", "50 km/h", "50kmh" and "50 kph" are 50; "30 mph" is 48 (×1.609344, rounded); decimals
// are rounded too.
SpeedValue ReadSpeed(std::string_view text);

// What a `direction` or `camera:direction` text gives a camera.
struct DirectionValue {
    enum class Kind {
        kHeading,   // degrees from north, clockwise
        kForward,   // along the way the camera lies on
        kBackward,  // against it
        kBoth,      // both ways along it
        kNotUnderstood,
    };
    Kind kind = Kind::kNotUnderstood;
    int degrees = 0;  // 0..359, for a heading
};

// Degrees (decimals allowed, 0 to 360), the 16 compass points N, NNE, ... NNW, a range
// "45-135" or "NE-SE" (its middle, clockwise from the first end), forward, backward, both and
// forward;backward. A heading is rounded to whole degrees, as the device keeps it.
DirectionValue ReadDirection(std::string_view text);

// The whole degrees 0..359 nearest to `degrees`, which may be any finite number.
int WholeDegrees(double degrees);

}  // namespace tarvelin::osm

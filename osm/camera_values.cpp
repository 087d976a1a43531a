/*
 * Reads the free text of speed and direction tags into whole km/h and whole degrees. Both readers
 * trim spaces, try the fixed words first, then numbers, and must account for the whole text, so
 * trailing characters they don't know make it not understood. TakeNumber() is the shared step: it
 * cuts a number off the front of the view and leaves the rest for its caller to judge.
 */
#include "osm/camera_values.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/ascii.h"

namespace tarvelin::osm {

namespace {

constexpr double kKmPerMile = 1.609344;

constexpr std::array<std::string_view, 16> kCompassPoints = {
    "N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
    "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW",
};

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// A plain unsigned decimal at the start of `text` ("50", "22.5"), taken off it.
std::optional<double> TakeNumber(std::string_view& text) {
    std::size_t end = 0;
    while (end < text.size() && IsAsciiDigit(text[end])) {
        ++end;
    }
    if (end == 0) {
        return std::nullopt;
    }
    // A point needs a digit on both sides: "50." and ".5" are refused. The view is shortened only
    // on success.
    if (end < text.size() && text[end] == '.') {
        const std::size_t fraction = ++end;
        while (end < text.size() && IsAsciiDigit(text[end])) {
            ++end;
        }
        if (end == fraction) {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + end, value);
    if (error != std::errc() || stop != text.data() + end) {
        return std::nullopt;
    }
    text.remove_prefix(end);
    return value;
}

// A zone's value: a two-letter country code, a colon and the zone ("DE:urban", "RU:rural").
bool IsZone(std::string_view text) {
    return text.size() > 3 && IsAsciiLetter(text[0]) && IsAsciiLetter(text[1]) && text[2] == ':';
}

// Degrees or a compass point, the whole of `text`.
std::optional<double> ReadBearing(std::string_view text) {
    text = Trimmed(text);
    // The points stand clockwise from north, 22.5 degrees apart, so the index gives the bearing:
    // SW is at 10, hence 225.
    for (std::size_t point = 0; point < kCompassPoints.size(); ++point) {
        if (EqualIgnoringAsciiCase(text, kCompassPoints[point])) {
            return static_cast<double>(point) * 22.5;
        }
    }
    const std::optional<double> degrees = TakeNumber(text);
    if (!degrees || !text.empty() || *degrees > 360) {
        return std::nullopt;
    }
    return degrees;
}

}  // namespace

// fmod keeps the sign, so -90 needs a full turn added to become 270. The last remainder is for
// rounding up to a full circle: 359.6 rounds to 360 and must give 0.
int WholeDegrees(double degrees) {
    double turned = std::fmod(degrees, 360.0);
    if (turned < 0) {
        turned += 360.0;
    }
    return static_cast<int>(std::lround(turned)) % 360;
}

SpeedValue ReadSpeed(std::string_view text) {
    text = Trimmed(text);
    for (const std::string_view word : {"none", "signals", "walk"}) {
        if (EqualIgnoringAsciiCase(text, word)) {
            return {SpeedValue::Kind::kNoNumber, 0};
        }
    }
    if (IsZone(text)) {
        return {SpeedValue::Kind::kNoNumber, 0};
    }
    std::string_view rest = text;
    const std::optional<double> number = TakeNumber(rest);
    if (!number) {
        return {};
    }
    rest = Trimmed(rest);
    double kmh = *number;
    if (EqualIgnoringAsciiCase(rest, "mph")) {
        kmh *= kKmPerMile;
    } else if (!rest.empty() && !EqualIgnoringAsciiCase(rest, "km/h") &&
               !EqualIgnoringAsciiCase(rest, "kmh") && !EqualIgnoringAsciiCase(rest, "kph")) {
        return {};
    }
    // No road is signed faster; a longer number is a typing slip, not a speed.
    if (kmh > 999) {
        return {};
    }
    return {SpeedValue::Kind::kNumber, static_cast<int>(std::lround(kmh))};
}

DirectionValue ReadDirection(std::string_view text) {
    text = Trimmed(text);
    if (EqualIgnoringAsciiCase(text, "forward")) {
        return {DirectionValue::Kind::kForward, 0};
    }
    if (EqualIgnoringAsciiCase(text, "backward")) {
        return {DirectionValue::Kind::kBackward, 0};
    }
    if (EqualIgnoringAsciiCase(text, "both") || EqualIgnoringAsciiCase(text, "forward;backward") ||
        EqualIgnoringAsciiCase(text, "backward;forward")) {
        return {DirectionValue::Kind::kBoth, 0};
    }
    // Tried before ranges; "45-135" fails here because "-135" is left over after the number.
    if (const std::optional<double> degrees = ReadBearing(text)) {
        return {DirectionValue::Kind::kHeading, WholeDegrees(*degrees)};
    }
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        return {};
    }
    const std::optional<double> from = ReadBearing(text.substr(0, dash));
    const std::optional<double> to = ReadBearing(text.substr(dash + 1));
    if (!from || !to) {
        return {};
    }
    // A range through north has its second end below the first: 315-45 gives -270, then 90, and
    // the middle 315 + 45 = 360 becomes 0. Without the added turn the result would point south, at
    // 180.
    double span = *to - *from;
    if (span < 0) {
        span += 360.0;
    }
    return {DirectionValue::Kind::kHeading, WholeDegrees(*from + span / 2)};
}

}  // namespace tarvelin::osm

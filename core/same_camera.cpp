/*
 * Decides whether two points are one camera: type and directions are compared first, and the
 * distance, which costs the trigonometry, is worked out only for pairs that pass.
 */
#include "core/same_camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvelin {

DirectionKind DirectionKindOf(std::string_view mode) {
    if (mode == "0") {
        return DirectionKind::kAllRound;
    }
    return mode == "2" ? DirectionKind::kBothWays : DirectionKind::kOneWay;
}

double HaversineMetres(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kRadians = std::numbers::pi / 180;
    lat1 = std::fmod(lat1, 360);
    lat2 = std::fmod(lat2, 360);
    const double halfLat = std::sin((lat2 - lat1) * kRadians / 2);
    // No wrap at the date line is needed, because the squared sine repeats every 360 degrees of
    // longitude: 179 and -179 give the same as 2 degrees apart.
    const double halfLon = std::sin((std::fmod(lon2, 360) - std::fmod(lon1, 360)) * kRadians / 2);
    const double a = halfLat * halfLat +
                     std::cos(lat1 * kRadians) * std::cos(lat2 * kRadians) * (halfLon * halfLon);
    // Rounding can carry a near-antipodal pair a hair past 1.
    return 2 * kEarthRadiusMetres * std::asin(std::sqrt(std::min(a, 1.0)));
}

bool DirectionsAgree(const Camera& a, const Camera& b) {
    if (a.direction == DirectionKind::kAllRound || b.direction == DirectionKind::kAllRound) {
        return true;
    }
    // The circular difference, 0..180.
    double apart = std::fmod(std::fabs(a.heading - b.heading), 360);
    // Headings 350 and 10 differ by 340, which folds to 20.
    apart = std::min(apart, 360 - apart);
    // One both-ways point is enough to fold again: 10 against 185 is 175 apart, which becomes 5.
    if (a.direction == DirectionKind::kBothWays || b.direction == DirectionKind::kBothWays) {
        // An opposite heading is 180 degrees on.
        apart = std::min(apart, 180 - apart);
    }
    return apart <= kAgreeingDegrees;
}

std::optional<double> SameCameraDistance(const Camera& a, const Camera& b, double maxMetres) {
    if (a.type != b.type || !DirectionsAgree(a, b)) {
        return std::nullopt;
    }
    const double metres = HaversineMetres(a.lat, a.lon, b.lat, b.lon);
    // Negated so that a NaN distance is refused too.
    if (!(metres <= maxMetres)) {
        return std::nullopt;
    }
    return metres;
}

}  // namespace tarvelin

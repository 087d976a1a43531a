#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvelin {

// The one rule by which the list commands tell that two points are the same camera.

// The mean Earth radius (IUGG), on which distances are great circles.
inline constexpr double kEarthRadiusMetres = 6371008.8;
inline constexpr double kDefaultSameCameraMetres = 30;
// Two directions agree when some heading each covers lies within this of the other's.
inline constexpr double kAgreeingDegrees = 45;

// Which headings a point covers, by its direction type compared as the jobs compare it: "0"
// all round, "2" the heading and its opposite, anything else the heading alone.
enum class DirectionKind : std::uint8_t { kAllRound, kBothWays, kOneWay };
DirectionKind DirectionKindOf(std::string_view mode);

// A point as the rule sees it: the values the jobs read from its texts.
struct Camera {
    double lat = 0;
    double lon = 0;
    double heading = 0;     // degrees; the rule does not use it for an all-round point
    std::uint8_t type = 0;  // as the package encodes it
    DirectionKind direction = DirectionKind::kOneWay;
};

// Haversine on a sphere of kEarthRadiusMetres. Degrees are taken modulo 360 first, which
// changes no distance but keeps the sums exact. NaN where a coordinate is not finite.
double HaversineMetres(double lat1, double lon1, double lat2, double lon2);

// Either is all round, or a heading one covers lies within 45 degrees (circularly, inclusive)
// of one the other covers. A heading that is not finite agrees only with an all-round point.
bool DirectionsAgree(const Camera& a, const Camera& b);

// The distance between `a` and `b` when they are the same camera: at most `maxMetres` apart,
// the same type and directions that agree.
std::optional<double> SameCameraDistance(const Camera& a, const Camera& b, double maxMetres);

}  // namespace tarvelin

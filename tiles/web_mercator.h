#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvelin::tiles {

// Web Mercator, the projection tiles are made in, in world units: x and y from 0 to 1, x from
// the date line eastwards, y from the north. The square world ends at about 85.05 degrees.
inline constexpr double kMercatorLimit = 85.0511287798066;
inline constexpr int kTilePixels = 256;

inline double MercatorX(double lon) { return (lon + 180) / 360; }
namespace mercator_detail {
// y and dy/dlat (per degree) at every kStep degrees from -kMercatorLimit: cubic Hermite
// interpolation between them is within 1e-12 world units (a ten-thousandth of a pixel at
// zoom 19), at a few multiplications instead of three transcendental functions a point, which
// a map of millions of points calls twice each.
inline constexpr double kStep = 1.0 / 64;
inline constexpr double kPerDegree = 64;
inline constexpr int kNodes = static_cast<int>(2 * kMercatorLimit / kStep) + 2;
struct Node {
    double y;
    double slope;
};
extern const Node* const kNodes_;
}  // namespace mercator_detail

// Beyond the square world's edges, the edge.
inline double MercatorY(double lat) {
    using namespace mercator_detail;
    const double at =
        (std::clamp(lat, -kMercatorLimit, kMercatorLimit) + kMercatorLimit) * kPerDegree;
    const int i = std::min(static_cast<int>(at), kNodes - 2);
    const double t = at - i;
    const Node& a = kNodes_[i];
    const Node& b = kNodes_[i + 1];
    const double t2 = t * t;
    const double t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * a.y + (t3 - 2 * t2 + t) * kStep * a.slope +
           (-2 * t3 + 3 * t2) * b.y + (t3 - t2) * kStep * b.slope;
}
inline double LonOfMercatorX(double x) { return x * 360 - 180; }
inline double LatOfMercatorY(double y) {
    return std::atan(std::sinh(std::numbers::pi * (1 - 2 * y))) * 180 / std::numbers::pi;
}

}  // namespace tarvelin::tiles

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
inline double MercatorY(double lat) {
    const double phi = std::clamp(lat, -kMercatorLimit, kMercatorLimit) * std::numbers::pi / 180;
    return (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / std::numbers::pi) / 2;
}
inline double LonOfMercatorX(double x) { return x * 360 - 180; }
inline double LatOfMercatorY(double y) {
    return std::atan(std::sinh(std::numbers::pi * (1 - 2 * y))) * 180 / std::numbers::pi;
}

}  // namespace tarvelin::tiles

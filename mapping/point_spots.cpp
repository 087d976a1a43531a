#include "mapping/point_spots.h"

#include <algorithm>
#include <numbers>

namespace tarvelin {

namespace {

// Beyond the plot, the density, warning and pick grids reach less than a cell of theirs.
constexpr double kGridReach = 16;
// Half of what MapView::Y() itself may stray near the view, so that a mark stays within a
// hundredth of a pixel or two of the curve.
constexpr double kWorstPixels = 0.005;

}  // namespace

// Between nodes a step apart, a straight line strays from the curve by at most
// step^2 / 8 * |y''|, and |y''| grows with the latitude's distance from the equator. The step
// is the power of two of hundred-thousandths below what that allows, so that a shift finds it.
PointSpots::PointSpots(const MapView& view) : view_(view) {
    if (view.Projection() != MapProjection::kWebMercator) {
        return;
    }
    const double top = view.PlotTop() - kGridReach;
    const double bottom = view.PlotTop() + view.PlotHeight() + kGridReach;
    const double south = std::max(view.Lat(bottom), -tiles::kMercatorLimit);
    const double north = std::min(view.Lat(top), tiles::kMercatorLimit);
    const double farthest = std::max(std::fabs(south), std::fabs(north)) * std::numbers::pi / 180;
    const double radians = std::numbers::pi / 180;
    const double bend = view.WorldPixels() / (2 * std::numbers::pi) * std::tan(farthest) /
                        std::cos(farthest) * radians * radians;
    const double allowed = std::sqrt(8 * kWorstPixels / bend) * kHundredThousand;
    stepShift_ = allowed >= 2 ? std::min(static_cast<int>(std::floor(std::log2(allowed))), 30) : 0;
    southUnits_ = static_cast<std::int64_t>(std::floor(south * kHundredThousand));
    const auto northUnits = static_cast<std::int64_t>(std::floor(north * kHundredThousand));
    const std::int64_t steps = ((northUnits - southUnits_) >> stepShift_) + 1;
    lines_.resize(static_cast<std::size_t>(steps) + 2);
    // The nodes kept to the range, so that none lies beyond the world's edge, where the curve
    // turns level.
    const auto node = [&](std::int64_t i) {
        const double lat = static_cast<double>(southUnits_ + (i << stepShift_)) / kHundredThousand;
        return std::clamp(lat, south, north);
    };
    lines_.front() = {view.Y(south), 0};
    lines_.back() = {view.Y(north), 0};
    double fromLat = south;
    double fromY = lines_.front().y0;
    for (std::int64_t i = 1; i <= steps; ++i) {
        const double toLat = node(i);
        const double toY = view.Y(toLat);
        const double slope = toLat > fromLat ? (toY - fromY) / (toLat - fromLat) : 0;
        lines_[static_cast<std::size_t>(i)] = {fromY - fromLat * slope, slope};
        fromLat = toLat;
        fromY = toY;
    }
}

}  // namespace tarvelin

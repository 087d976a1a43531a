#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mapping/map_extent.h"
#include "mapping/map_view.h"

namespace tarvelin {

// A spot of the canvas, in its units.
struct Spot {
    double x;
    double y;
};

// Where a view puts the marks of millions of points, at about the cost of the plain projection
// also in Web Mercator: there a latitude's y is interpolated between nodes of MapView::Y() made
// for the view, within a few thousandths of a pixel, over the plot and the few pixels beyond it
// that the marks' grids reach. Farther out it is that range's edge.
class PointSpots {
  public:
    explicit PointSpots(const MapView& view);

    // A point's dot; its record's hundred-thousandths of a degree pick the line it lies on
    // without a conversion that would hold up the y.
    Spot At(const MapPoint& point, const Place& place) const {
        return {view_.X(place.lon), Y(point.lat, place.lat)};
    }
    // Any place, such as where the device reads a point.
    Spot At(const Place& place) const {
        return {view_.X(place.lon),
                Y(static_cast<std::int64_t>(std::floor(place.lat * kHundredThousand)), place.lat)};
    }

  private:
    // y = y0 + lat * slope.
    struct Line {
        double y0;
        double slope;
    };

    // Without branches, which points on and off the plot would keep mistaking.
    double Y(std::int64_t units, double lat) const {
        if (lines_.empty()) {
            return view_.Y(lat);
        }
        const std::int64_t step = ((units - southUnits_) >> stepShift_) + 1;
        const std::int64_t last = static_cast<std::int64_t>(lines_.size()) - 1;
        const Line& line =
            lines_[static_cast<std::size_t>(step < 0 ? 0 : (step > last ? last : step))];
        // As the curve, level beyond the square world's edges.
        const double north = lat > tiles::kMercatorLimit ? tiles::kMercatorLimit : lat;
        const double within = north < -tiles::kMercatorLimit ? -tiles::kMercatorLimit : north;
        return line.y0 + within * line.slope;
    }

    const MapView& view_;
    std::int64_t southUnits_ = 0;
    int stepShift_ = 0;  // a step is 2^stepShift_ hundred-thousandths of a degree
    // From the south: a level line, one for every step, and a level line; none: view_.Y().
    std::vector<Line> lines_;
};

}  // namespace tarvelin

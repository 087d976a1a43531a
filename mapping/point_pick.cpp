/*
 * Turns a spot on the canvas back into the number of a point drawn there. Points are mapped
 * through the view into a grid of cells, where a later one replaces an earlier one, so they must
 * be added in drawing order. A lookup scans the cells around the spot and measures to their
 * centres, since exact positions are not kept.
 */
#include "mapping/point_pick.h"

#include <cmath>
#include <limits>

#include "mapping/map_extent.h"

namespace tarvelin {

PointPick::PointPick(const MapView& view, double cell)
    : view_(view),
      cell_(cell),
      columns_(static_cast<int>(std::ceil(view.PlotWidth() / cell))),
      rows_(static_cast<int>(std::ceil(view.PlotHeight() / cell))),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

Status PointPick::AddAll(MapSource& source) {
    std::uint64_t ordinal = 0;
    return source.Read(MapDetail::kPlaces, [&](const MapPoint& point) {
        if (const Place place = TruePlace(point); InWorld(place)) {
            Add(ordinal, place.lon, place.lat);
        }
        // Points left out of the grid count too, so a number still tells the point's place in the
        // source's order.
        ++ordinal;
    });
}

void PointPick::Add(std::uint64_t ordinal, double lon, double lat) {
    const double column = std::floor((view_.X(lon) - view_.PlotLeft()) / cell_);
    const double row = std::floor((view_.Y(lat) - view_.PlotTop()) / cell_);
    // Tested as doubles, because converting a NaN or a far-off value to an index first would be
    // undefined.
    if (column >= 0 && column < columns_ && row >= 0 && row < rows_) {
        cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column)] = ordinal + 1;
    }
}

std::optional<std::uint64_t> PointPick::Nearest(double x, double y, double radius) const {
    const double left = x - view_.PlotLeft();
    const double top = y - view_.PlotTop();
    // A radius of 5 with cells of 3 gives 2 cells each way.
    const int reach = static_cast<int>(std::ceil(radius / cell_));
    const int centreColumn = static_cast<int>(std::floor(left / cell_));
    const int centreRow = static_cast<int>(std::floor(top / cell_));
    std::optional<std::uint64_t> nearest;
    double best = std::numeric_limits<double>::infinity();
    for (int row = std::max(centreRow - reach, 0); row <= std::min(centreRow + reach, rows_ - 1);
         ++row) {
        for (int column = std::max(centreColumn - reach, 0);
             column <= std::min(centreColumn + reach, columns_ - 1); ++column) {
            const std::uint64_t held =
                cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                       static_cast<std::size_t>(column)];
            const double distance =
                std::hypot((column + 0.5) * cell_ - left, (row + 0.5) * cell_ - top);
            // A tie keeps the cell met first, by row and then by column.
            if (held != 0 && distance <= radius && distance < best) {
                best = distance;
                nearest = held - 1;
            }
        }
    }
    return nearest;
}

}  // namespace tarvelin

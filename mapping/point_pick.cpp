/*
 * A grid answers which drawn point is nearest to a spot: a later point replaces an earlier one in
 * its cell, and a search measures to the cells' centres, not to the points' own spots. With the
 * default cell of 3, a distance can thus be about 2.1 units off, half a cell's diagonal.
 */
#include "mapping/point_pick.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvelin {

PointPick::PointPick(const MapView& view, double cell)
    : grid_(view.PlotLeft(), view.PlotTop(), view.PlotWidth(), view.PlotHeight(), cell),
      cells_(grid_.Cells()) {}

void PointPick::Add(std::uint64_t ordinal, double x, double y) {
    if (const std::optional<std::size_t> cell = grid_.CellAt(x, y)) {
        cells_[*cell] = ordinal + 1;
    }
}

std::optional<std::uint64_t> PointPick::Nearest(double x, double y, double radius) const {
    const double cell = grid_.Cell();
    const double left = x - grid_.Left();
    const double top = y - grid_.Top();
    // Rounded up so that no cell within the radius is missed: 7 units over cells of 3 reach 3
    // cells each way.
    const int reach = static_cast<int>(std::ceil(radius / cell));
    const int centreColumn = static_cast<int>(std::floor(left / cell));
    const int centreRow = static_cast<int>(std::floor(top / cell));
    std::optional<std::uint64_t> nearest;
    double best = std::numeric_limits<double>::infinity();
    // Clamped to the grid; a spot far outside leaves the range empty and finds nothing.
    for (int row = std::max(centreRow - reach, 0);
         row <= std::min(centreRow + reach, grid_.Rows() - 1); ++row) {
        for (int column = std::max(centreColumn - reach, 0);
             column <= std::min(centreColumn + reach, grid_.Columns() - 1); ++column) {
            const std::uint64_t held = cells_[grid_.Index(column, row)];
            const double distance =
                std::hypot((column + 0.5) * cell - left, (row + 0.5) * cell - top);
            // Of equally near cells, the first from the top left wins.
            if (held != 0 && distance <= radius && distance < best) {
                best = distance;
                nearest = held - 1;
            }
        }
    }
    return nearest;
}

}  // namespace tarvelin

#include "mapping/plot_grid.h"

#include <cmath>

namespace tarvelin {

PlotGrid::PlotGrid(double left, double top, double width, double height, double cell)
    : left_(left),
      top_(top),
      cell_(cell),
      columns_(static_cast<int>(std::ceil(width / cell))),
      rows_(static_cast<int>(std::ceil(height / cell))) {}

std::optional<std::size_t> PlotGrid::CellAt(double x, double y) const {
    const double column = std::floor((x - left_) / cell_);
    const double row = std::floor((y - top_) / cell_);
    if (!(column >= 0 && column < columns_ && row >= 0 && row < rows_)) {
        return std::nullopt;
    }
    return Index(static_cast<int>(column), static_cast<int>(row));
}

}  // namespace tarvelin

/*
 * Sizes the grid by rounding up: a width of 101 with cells of 10 takes 11 columns.
 */
#include "mapping/plot_grid.h"

#include <cmath>

namespace tarvelin {

PlotGrid::PlotGrid(double left, double top, double width, double height, double cell)
    : left_(left),
      top_(top),
      cell_(cell),
      perCell_(1 / cell),
      columns_(static_cast<int>(std::ceil(width / cell))),
      rows_(static_cast<int>(std::ceil(height / cell))) {}

}  // namespace tarvelin

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mapping/map_view.h"
#include "mapping/plot_grid.h"

namespace tarvelin {

// Which point of a drawn map lies under a spot of its plot: a grid of small cells, each
// holding the last point drawn in it (the one on top), so memory depends on the canvas alone.
class PointPick {
  public:
    explicit PointPick(const MapView& view, double cell = 3);

    // DrawMap adds every point it draws at the spot of its dot, numbered in the order Read()
    // visits them, so the pick matches the dots.
    void Add(std::uint64_t ordinal, double x, double y);
    // The number of the point nearest (x, y) in the canvas's units, no farther than `radius`.
    std::optional<std::uint64_t> Nearest(double x, double y, double radius) const;

  private:
    PlotGrid grid_;
    std::vector<std::uint64_t> cells_;  // a point's number + 1; 0 for none
};

}  // namespace tarvelin

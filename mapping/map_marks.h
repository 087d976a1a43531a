#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "mapping/plot_grid.h"

namespace tarvelin {

// Warning marks of one kind over a plot: a thin ring around a point's true place, or a thin
// cross where the device reads it. Marks are kept as one bit per cell of the plot, so memory
// depends on the canvas alone and a place is marked once however many points share it; they
// are stroked in batches, so cairo's path never grows with the data either. A ring's cell is two
// pixels; a cross's is wider than the cross, so thousands of them close together show as a
// hatching, never as a solid block.
class MarkLayer {
  public:
    enum class Kind { kRing, kCross };

    MarkLayer(Kind kind, double left, double top, double width, double height, double size);

    // False when (x, y) lies outside the plot.
    bool Add(double x, double y);
    void Stroke(cairo_t* context) const;
    // The same mark, for the legend.
    static void StrokeOne(cairo_t* context, Kind kind, double x, double y, double size);

  private:
    Kind kind_;
    double size_;
    PlotGrid grid_;
    std::vector<bool> marked_;
};

}  // namespace tarvelin

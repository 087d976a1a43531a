#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <vector>

#include "mapping/plot_grid.h"
#include "mapping/point_density.h"

namespace tarvelin {

class StampRaster;

// Warning marks of one kind over a plot: a thin ring around a point's true place, or a thin
// cross where the device reads it. Marks are kept as one bit per cell of two pixels, so memory
// depends on the canvas alone and a place is marked once however many points share it, and
// counted on a density grid of their own, which sizes each mark as LookFor does: the layer
// never covers more of the picture than its share of the points warrants, and where its
// marks crowd, its cells are drawn as red density ink. They are stroked in batches, so cairo's
// path never grows with the data either.
class MarkLayer {
  public:
    enum class Kind { kRing, kCross };

    // `size`: a lone mark's.
    MarkLayer(Kind kind, double left, double top, double width, double height, double size);

    void Add(double x, double y);
    // After the last Add().
    void Settle();
    std::uint32_t Fullest() const { return density_.Fullest(); }
    void DrawInk(cairo_t* context, const InkScale& scale) const;
    void Stroke(cairo_t* context) const;
    // The same marks set into a raster, for a picture of many.
    void Stamp(StampRaster& raster) const;
    // The same mark, for the legend.
    static void StrokeOne(cairo_t* context, Kind kind, double x, double y, double size);

  private:
    struct Mark {
        float x;
        float y;
        float size;
    };
    static constexpr int kAlphaLevels = 16;
    using Levels = std::array<std::vector<Mark>, kAlphaLevels>;

    double LineWidth(double size) const;
    // The marks to draw by opacity, from the faintest; of each, the smallest first.
    Levels MarksByLevel() const;

    Kind kind_;
    double size_;
    PlotGrid grid_;
    std::vector<bool> marked_;
    PointDensity density_;
};

}  // namespace tarvelin

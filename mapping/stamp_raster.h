#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "mapping/cairo_handles.h"
#include "mapping/point_marks.h"

namespace tarvelin {

// A small shape's coverage of each pixel of a square, drawn once by cairo, to be set into a
// raster many times.
struct Mask {
    int side = 0;
    std::vector<std::uint8_t> coverage;
};

// A mask of `side` pixels; `draw` fills or strokes the shape around (centre, centre) in black.
Mask MakeMask(int side, const std::function<void(cairo_t* context, double centre)>& draw);

// A raster over the points' box at the canvas's resolution, into which marks are set straight
// in premultiplied pixels, so that the time per mark stays tiny and memory depends on the
// canvas alone; painted onto the canvas once, when every mark is in.
class StampRaster {
  public:
    StampRaster(const PointsBox& box, double scale);

    // CAIRO_STATUS_SUCCESS, or why the raster could not be made.
    cairo_status_t Status() const { return cairo_surface_status(surface_.get()); }
    // Device pixels to a unit of the canvas.
    double Scale() const { return scale_; }

    // `mask` centred on (x, y) in the canvas's units, in `colour` at `opacity` (0..1).
    void Stamp(const Mask& mask, double x, double y, const Rgb& colour, double opacity);
    void Paint(cairo_t* context);

  private:
    PointsBox box_;
    double scale_;
    int width_;
    int height_;
    CairoSurface surface_;
    unsigned char* pixels_ = nullptr;
    int stride_ = 0;
};

// The raster's resolution for `context`: the canvas's pixels, never fewer than its units.
double DeviceScale(cairo_t* context);

}  // namespace tarvelin

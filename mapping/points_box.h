#pragma once

#include <cairo.h>

#include "mapping/map_view.h"

namespace tarvelin {

// Where the points are drawn: the plot, grown by `margin` on every side where it shows the
// world's edge, so that marks at 180 degrees and at the poles are drawn whole.
struct PointsBox {
    double left;
    double top;
    double width;
    double height;

    PointsBox(const MapView& view, double margin);
    void Clip(cairo_t* context) const;
};

}  // namespace tarvelin

/*
 * The plot's rectangle grows by the margin only on sides where the view reaches the world's edge.
 */
#include "mapping/points_box.h"

namespace tarvelin {

PointsBox::PointsBox(const MapView& view, double margin)
    : left(view.PlotLeft()),
      top(view.PlotTop()),
      width(view.PlotWidth()),
      height(view.PlotHeight()) {
    const GeoBox& visible = view.Visible();
    const double west = visible.west <= -180 ? margin : 0;
    const double north = visible.north >= 90 ? margin : 0;
    left -= west;
    top -= north;
    // Includes `west` to make up for the moved left edge: with a margin of 7.5 and both edges
    // visible, the width grows by 15.
    width += west + (visible.east >= 180 ? margin : 0);
    height += north + (visible.south <= -90 ? margin : 0);
}

void PointsBox::Clip(cairo_t* context) const {
    cairo_rectangle(context, left, top, width, height);
    cairo_clip(context);
}

}  // namespace tarvelin

#pragma once

#include <cairo.h>

#include <cstddef>

#include "core/status.h"
#include "mapping/map_source.h"
#include "mapping/map_view.h"
#include "mapping/point_marks.h"

namespace tarvelin {

// A viewer's aids for checking cameras at city zoom, over the dots: a scale bar; where no more
// than kLabelledPoints are in view, each one's id above it and each heading as an arrow; at
// street zoom its speed in a road sign's circle, ringed in its type's colour, over its dot.
inline constexpr std::size_t kLabelledPoints = 200;
// Pixels per degree of latitude from which a view is a city's (some 55 m a pixel) and a
// street's (some 14 m).
inline constexpr double kCityZoom = 2000;
inline constexpr double kStreetZoom = 8000;

// Draws nothing below city zoom. One pass over `source` (MapDetail::kLabels) for the points in
// view, leaving out the types `hidden` hides.
Status DrawCityDetails(cairo_t* context, const MapView& view, MapSource& source,
                       const MapHidden& hidden);

}  // namespace tarvelin

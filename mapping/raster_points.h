#pragma once

#include <cairo.h>

#include <vector>

#include "core/status.h"
#include "mapping/map_source.h"
#include "mapping/map_view.h"
#include "mapping/point_marks.h"

namespace tarvelin {

// Many points: every dot is set straight into a raster the size of the plot, at the canvas's
// resolution, so the time per point stays tiny and memory depends on the canvas alone. One pass
// over `source`.
Status DrawRasterPoints(cairo_t* context, const MapView& view, MapSource& source, MapCounts& counts,
                        PointPick* pick, const PointFlags* flagged, const MapHidden& hidden);

}  // namespace tarvelin

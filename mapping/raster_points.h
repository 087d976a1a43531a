#pragma once

#include <cairo.h>

#include "core/status.h"
#include "mapping/map_source.h"
#include "mapping/map_view.h"
#include "mapping/point_marks.h"

namespace tarvelin {

// Many points: a pass over `source` to count them, then a pass that sets every crowded dot
// (and every warning mark) into a StampRaster. The few dots with room for their outline
// and ticks are drawn as vector shapes over it.
Status DrawRasterPoints(cairo_t* context, const MapView& view, MapSource& source, MapCounts& counts,
                        PointPick* pick, const PointFlags* flagged, const MapHidden& hidden);

}  // namespace tarvelin

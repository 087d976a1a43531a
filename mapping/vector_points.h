#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/status.h"
#include "mapping/map_source.h"
#include "mapping/map_view.h"
#include "mapping/point_marks.h"

namespace tarvelin {

struct VectorDot {
    float x;
    float y;
    std::uint8_t type;
    std::uint8_t headings;
    std::array<std::uint8_t, 9> halfAngles;
    // As LookFor gives them.
    float size = kLoneDotSize;
    float alpha = 1;
    float detail = 0;
};

// The dot for `point` at (x, y), with its headings as far as they are read.
VectorDot DotOf(const MapPoint& point, double x, double y, const MarkLook& look);

// Dots of one type and look share a path (in batches), so a vector file holds a few big paths,
// not one per dot; a dot's outline shows as its detail does.
void DrawVectorDots(cairo_t* context, const std::vector<VectorDot>& dots);
// A tick toward each heading, as the dot's detail shows it.
void DrawTicks(cairo_t* context, const std::vector<VectorDot>& dots);

// Up to kVectorPoints: every dot a vector shape, few enough to be held until all are counted.
// One pass over `source`.
Status DrawVectorPoints(cairo_t* context, const MapView& view, MapSource& source, MapCounts& counts,
                        PointPick* pick, const PointFlags* flagged, const MapHidden& hidden);

}  // namespace tarvelin

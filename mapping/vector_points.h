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

// A dot's size: of the few drawn with their headings, and of more.
inline constexpr double kFewDotSize = 9;
inline constexpr double kSmallDotSize = 5;  // as the raster's stencils

struct VectorDot {
    float x;
    float y;
    std::uint8_t type;
    std::uint8_t headings;
    std::array<std::uint8_t, 9> halfAngles;
};

// One path per type (in batches), so a vector file holds a few big paths, not one per dot.
void DrawVectorDots(cairo_t* context, const std::vector<VectorDot>& dots, double size,
                    bool outlined);

// Up to kVectorPoints: every dot a vector shape, few enough to be held; up to
// kPointsWithHeadings also a tick per heading and a bigger dot. One pass over `source`.
Status DrawVectorPoints(cairo_t* context, const MapView& view, MapSource& source, bool few,
                        MapCounts& counts, PointPick* pick, const PointFlags* flagged,
                        const MapHidden& hidden);

}  // namespace tarvelin

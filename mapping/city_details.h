#pragma once

#include <cairo.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// A point as the aids show it: its place, type, id, speed and headings as the package carries
// them.
struct PointLabel {
    std::int32_t lat;
    std::int32_t lon;
    std::uint8_t type;
    std::int32_t id;
    std::uint8_t speed;
    std::uint8_t headings;
    std::array<std::uint8_t, 9> halfAngles;

    static PointLabel Of(const MapPoint& point);
};

bool AtCityZoom(const MapView& view);

// The points in view that `hidden` leaves shown, in Read()'s order with their numbers, while
// no more than kLabelledPoints are; none when more are. One pass over `source` at `detail`.
struct PointsInView {
    std::vector<std::uint64_t> ordinals;
    std::vector<PointLabel> points;
};
Result<PointsInView> FindPointsInView(const MapView& view, MapSource& source,
                                      const MapHidden& hidden, MapDetail detail);

// Each point's arrows, its id above it and at street zoom its speed sign, within the plot.
void DrawPointLabels(cairo_t* context, const MapView& view, const std::vector<PointLabel>& labels);
void DrawScaleBar(cairo_t* context, const MapView& view);

}  // namespace tarvelin

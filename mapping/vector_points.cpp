#include "mapping/vector_points.h"

#include <algorithm>
#include <cmath>

#include "mapping/map_symbols.h"

namespace tarvelin {

namespace {

constexpr double kTickLength = 14;
constexpr std::size_t kShapesPerFill = 10000;

void DrawTicks(cairo_t* context, const std::vector<VectorDot>& dots) {
    SetGrey(context, 0.2);
    cairo_set_line_width(context, 1.5);
    for (const VectorDot& dot : dots) {
        for (std::size_t i = 0; i < dot.headings; ++i) {
            const double heading = HeadingRadians(dot.halfAngles[i]);
            cairo_move_to(context, dot.x, dot.y);
            cairo_line_to(context, dot.x + kTickLength * std::sin(heading),
                          dot.y - kTickLength * std::cos(heading));
        }
    }
    cairo_stroke(context);
}

}  // namespace

void DrawVectorDots(cairo_t* context, const std::vector<VectorDot>& dots, double size,
                    bool outlined) {
    std::array<bool, 256> present{};
    for (const VectorDot& dot : dots) {
        present[dot.type] = true;
    }
    for (std::size_t type = 0; type < present.size(); ++type) {
        if (!present[type]) {
            continue;
        }
        const auto typed = static_cast<std::uint8_t>(type);
        const Shape shape = TypeShape(typed);
        const auto finish = [&] {
            SetColour(context, TypeColour(typed));
            cairo_set_line_width(context, 1.2);
            if (IsOutline(shape)) {
                cairo_stroke_preserve(context);
            } else {
                cairo_fill_preserve(context);
            }
            if (outlined) {
                SetGrey(context, 0.2);
                cairo_set_line_width(context, 0.6);
                cairo_stroke(context);
            }
            cairo_new_path(context);
        };
        std::size_t pending = 0;
        for (const VectorDot& dot : dots) {
            if (dot.type == typed) {
                AddShape(context, shape, dot.x, dot.y, size);
                if (++pending == kShapesPerFill) {
                    finish();
                    pending = 0;
                }
            }
        }
        finish();
    }
}

Status DrawVectorPoints(cairo_t* context, const MapView& view, MapSource& source, bool few,
                        MapCounts& counts, PointPick* pick, const PointFlags* flagged,
                        const MapHidden& hidden) {
    PointMarks marks(view, few ? kFewMarkSize : kMarkSize, pick, flagged, hidden);
    std::vector<VectorDot> dots;
    Status read =
        source.Read(few ? MapDetail::kHeadings : MapDetail::kTypes, [&](const MapPoint& point) {
            const auto place = marks.Add(point, counts);
            if (!place) {
                return;
            }
            VectorDot dot{
                static_cast<float>(view.X(place->lon)),
                static_cast<float>(view.Y(place->lat)),
                point.type,
                static_cast<std::uint8_t>(std::min<std::size_t>(point.halfAngles.size(), 9)),
                {}};
            std::copy_n(point.halfAngles.begin(), dot.headings, dot.halfAngles.begin());
            dots.push_back(dot);
        });
    marks.StrokeRings(context);
    if (few) {
        DrawTicks(context, dots);
    }
    DrawVectorDots(context, dots, few ? kFewDotSize : kSmallDotSize, few);
    marks.StrokeCrosses(context);
    return read;
}

}  // namespace tarvelin

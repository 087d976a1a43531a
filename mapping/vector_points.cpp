/*
 * Draws points as vector shapes by holding them all, then grouping those that look alike into
 * shared paths. DrawVectorPoints reads the source once and keeps a dot for each point PointMarks
 * places; the looks are filled in only after Settle, when every point has been added. DrawTicks
 * and DrawVectorDots then group the same list through ForEachRun, which sorts indices and leaves
 * the dots where they are. Painting order is layering: ink and rings lie lowest, then ticks, dots
 * and crosses.
 */
#include "mapping/vector_points.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "mapping/map_symbols.h"

namespace tarvelin {

namespace {

constexpr double kTickLength = 14;
constexpr std::size_t kShapesPerFill = 10000;
// Opacities are drawn in this many steps, so that dots of a type share a few paths.
constexpr int kLevels = 16;

// Rounds to the nearest of the levels 0 to 16: 0.5 gives 8, while 0.03 gives 0 and so is not drawn
// at all.
int LevelOf(float share) {
    return static_cast<int>(std::lround(std::clamp(share, 0.0F, 1.0F) * kLevels));
}

double OpacityOf(int level) { return double(level) / kLevels; }

// The dots' indices in the order of `key`, and a call per run of one key.
template <typename Key, typename Run>
void ForEachRun(const std::vector<VectorDot>& dots, Key key, Run run) {
    std::vector<std::size_t> order(dots.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A stable sort keeps dots of one key in the order they were read, so the same input yields
    // the same paths.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return key(dots[a]) < key(dots[b]); });
    for (std::size_t begin = 0; begin < order.size();) {
        std::size_t end = begin;
        while (end < order.size() && key(dots[order[end]]) == key(dots[order[begin]])) {
            ++end;
        }
        // The first dot stands for the whole run in whatever the key covers. The span points into
        // `order` and is valid only during the call.
        run(dots[order[begin]], std::span(order.data() + begin, end - begin));
        begin = end;
    }
}

}  // namespace

// Keeps at most 9 headings, as many as the dot's array holds: of 12 angles the first 9 are copied,
// and `headings` says 9.
VectorDot DotOf(const MapPoint& point, double x, double y, const MarkLook& look) {
    VectorDot dot{static_cast<float>(x),
                  static_cast<float>(y),
                  point.type,
                  static_cast<std::uint8_t>(std::min<std::size_t>(point.halfAngles.size(), 9)),
                  {},
                  static_cast<float>(look.size),
                  static_cast<float>(look.alpha),
                  static_cast<float>(look.detail)};
    std::copy_n(point.halfAngles.begin(), dot.headings, dot.halfAngles.begin());
    return dot;
}

void DrawTicks(cairo_t* context, const std::vector<VectorDot>& dots) {
    cairo_set_line_width(context, 1.5);
    ForEachRun(
        dots, [](const VectorDot& dot) { return LevelOf(dot.detail * dot.alpha); },
        [&](const VectorDot& first, std::span<const std::size_t> run) {
            const int level = LevelOf(first.detail * first.alpha);
            if (level == 0) {
                return;
            }
            for (const std::size_t index : run) {
                const VectorDot& dot = dots[index];
                for (std::size_t i = 0; i < dot.headings; ++i) {
                    const double heading = HeadingRadians(dot.halfAngles[i]);
                    cairo_move_to(context, dot.x, dot.y);
                    // Headings turn clockwise from up and y grows downwards: 0 goes 14 units up, a
                    // quarter turn 14 to the right.
                    cairo_line_to(context, dot.x + kTickLength * std::sin(heading),
                                  dot.y - kTickLength * std::cos(heading));
                }
            }
            cairo_set_source_rgba(context, 0.2, 0.2, 0.2, OpacityOf(level));
            // One stroke for the run, so that crossing ticks of one level do not darken where they
            // overlap.
            cairo_stroke(context);
        });
}

void DrawVectorDots(cairo_t* context, const std::vector<VectorDot>& dots) {
    // Packs type, opacity level and detail level into one number in base 17, since levels run from
    // 0 to 16. Type 2 with levels 8 and 4 gives (2 * 17 + 8) * 17 + 4 = 718, so different looks
    // never share a key.
    const auto key = [](const VectorDot& dot) {
        return (dot.type * (kLevels + 1) + LevelOf(dot.alpha)) * (kLevels + 1) +
               LevelOf(dot.detail * dot.alpha);
    };
    ForEachRun(dots, key, [&](const VectorDot& first, std::span<const std::size_t> run) {
        const int alpha = LevelOf(first.alpha);
        const int detail = LevelOf(first.detail * first.alpha);
        if (alpha == 0) {
            return;
        }
        const Shape shape = TypeShape(first.type);
        const Rgb colour = TypeColour(first.type);
        // Paints the path gathered so far. The first stroke or fill preserves the path so that the
        // darker outline can follow it.
        const auto finish = [&] {
            cairo_set_source_rgba(context, colour.red / 255.0, colour.green / 255.0,
                                  colour.blue / 255.0, OpacityOf(alpha));
            cairo_set_line_width(context, 1.2);
            if (IsOutline(shape)) {
                cairo_stroke_preserve(context);
            } else {
                cairo_fill_preserve(context);
            }
            if (detail > 0) {
                cairo_set_source_rgba(context, 0.2, 0.2, 0.2, OpacityOf(detail));
                cairo_set_line_width(context, 0.6);
                cairo_stroke(context);
            }
            // Without detail the path is still there after the preserving call, and would be
            // painted again with the next batch.
            cairo_new_path(context);
        };
        std::size_t pending = 0;
        for (const std::size_t index : run) {
            const VectorDot& dot = dots[index];
            AddShape(context, shape, dot.x, dot.y, dot.size);
            // A run of 25000 dots becomes paths of 10000, 10000 and 5000.
            if (++pending == kShapesPerFill) {
                finish();
                pending = 0;
            }
        }
        // Paints the remainder; after an exact multiple of the batch size the path is empty and
        // nothing is added.
        finish();
    });
}

Status DrawVectorPoints(cairo_t* context, const MapView& view, MapSource& source, MapCounts& counts,
                        PointPick* pick, const PointFlags* flagged, const MapHidden& hidden) {
    PointMarks marks(view, pick, flagged, hidden);
    std::vector<VectorDot> dots;
    // A failed read does not stop the drawing: the points that came are still drawn, and the
    // failure is returned at the end.
    Status read = source.Read(MapDetail::kHeadings, [&](const MapPoint& point) {
        if (const auto spot = marks.Add(point, counts)) {
            // The look given here is a placeholder, overwritten for every dot below.
            dots.push_back(DotOf(point, spot->x, spot->y, {}));
        }
    });
    marks.Settle(counts);
    // Beyond where points are drawn, a dot is left out.
    for (VectorDot& dot : dots) {
        const MarkLook* shown = marks.DotLook(dot.x, dot.y);
        const MarkLook look = shown != nullptr ? *shown : MarkLook{};
        dot.size = static_cast<float>(look.size);
        dot.alpha = static_cast<float>(look.alpha);
        dot.detail = static_cast<float>(look.detail);
    }
    marks.DrawInk(context);
    marks.StrokeRings(context);
    DrawTicks(context, dots);
    DrawVectorDots(context, dots);
    marks.StrokeCrosses(context);
    return read;
}

}  // namespace tarvelin

/*
 * Draws the legend box and the title around a plot. The legend is first gathered as a list of
 * lines, then measured, and only then drawn, because the box's size depends on its widest label
 * and count and on the number of lines. While drawing, it collects the rectangles of the lines a
 * viewer can switch and hands them back to the caller. The counts and the hidden flags come from
 * outside and are only read.
 */
#include "mapping/map_legend.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/number_text.h"
#include "mapping/map_symbols.h"
#include "mapping/map_text.h"
#include "mapping/vector_points.h"

namespace tarvelin {

namespace {

constexpr double kLegendLine = 20;
// Types beyond this many share one summary line.
constexpr std::size_t kLegendTypes = 12;
constexpr double kHiddenOpacity = 0.3;
constexpr int kRampSteps = 24;
constexpr double kRampHeight = 10;

// The density ink's scale between its two ends' counts, from `left` to `right`.
void DrawRamp(cairo_t* context, const InkScale& scale, double left, double right, double y) {
    const double step = (right - left) / kRampSteps;
    for (int i = 0; i < kRampSteps; ++i) {
        // Steps grow by a constant factor, not a constant amount. With kInkFrom at 10 and a top of
        // 1000, the twelfth of the 24 steps would stand for 10 * 100^0.5 = 100 marks, and the last
        // for the full 1000. Rounding up below keeps the first step above kInkFrom whenever the
        // top is, in line with the scale's lower label, kInkFrom + 1.
        const double marks =
            kInkFrom * std::pow(double(scale.top) / kInkFrom, (i + 1.0) / kRampSteps);
        cairo_rectangle(context, left + i * step, y - kRampHeight / 2, step, kRampHeight);
        cairo_set_source_rgba(context, kDensityInk.red / 255.0, kDensityInk.green / 255.0,
                              kDensityInk.blue / 255.0,
                              scale.Alpha(static_cast<std::uint32_t>(std::ceil(marks))));
        cairo_fill(context);
    }
    cairo_rectangle(context, left, y - kRampHeight / 2, right - left, kRampHeight);
    SetGrey(context, 0.6);
    cairo_set_line_width(context, 0.5);
    cairo_stroke(context);
}

}  // namespace

std::vector<LegendEntry> DrawLegend(cairo_t* context, const MapView& view, const MapCounts& counts,
                                    const MapHidden& hidden) {
    struct Line {
        std::string label;
        std::uint64_t count;
        std::optional<std::uint8_t> type = std::nullopt;
        std::optional<MarkLayer::Kind> mark = std::nullopt;
        bool warning = false;  // of the 24-bit warnings layer
        bool ramp = false;     // the density ink's scale, its ends counted in the label and count
    };
    std::vector<Line> lines;
    std::uint64_t otherTypes = 0;
    std::uint64_t otherCount = 0;
    // Goes by type number, not by count: the first twelve types that occur get lines of their own.
    // With 15 types present, the last three are summed into one line, which carries no type and so
    // can be neither switched nor faded.
    for (std::size_t type = 0; type < counts.perType.size(); ++type) {
        if (counts.perType[type] == 0) {
            continue;
        }
        if (lines.size() < kLegendTypes) {
            lines.push_back({"type " + DecimalText(std::uint64_t{type}), counts.perType[type],
                             static_cast<std::uint8_t>(type)});
        } else {
            ++otherTypes;
            otherCount += counts.perType[type];
        }
    }
    if (otherTypes > 0) {
        lines.push_back({CountText(otherTypes, "more type"), otherCount});
    }
    // These two lines stand even at a count of zero, so the warnings layer can always be switched
    // where the legend is drawn.
    lines.push_back({"not in 24 bits", counts.wrapped, std::nullopt, MarkLayer::Kind::kRing, true});
    lines.push_back(
        {"device's place", counts.wrappedInWorld, std::nullopt, MarkLayer::Kind::kCross, true});
    // Uses the ring as well, but is not marked as a warning: hiding the warnings layer does not
    // fade it.
    if (counts.flagged > 0) {
        lines.push_back({"flagged by check", counts.flagged, std::nullopt, MarkLayer::Kind::kRing});
    }
    if (counts.outside > 0) {
        lines.push_back({"outside the map", counts.outside});
    }
    // Takes two lines: a heading, whose zero count is left blank below, and the scale itself, with
    // its low end as the label and its high end as the count.
    if (counts.ink.top > 0) {
        lines.push_back({"points per cell", 0});
        lines.push_back({DecimalText(std::uint64_t{kInkFrom + 1}), counts.ink.top, std::nullopt,
                         std::nullopt, false, true});
    }

    const TextStyle style{12};
    double labelWidth = 0;
    double countWidth = 0;
    for (const Line& line : lines) {
        labelWidth = std::max(labelWidth, TextWidth(context, line.label, style));
        countWidth = std::max(countWidth, TextWidth(context, DecimalText(line.count), style));
    }
    // 30 units hold the mark, 16 part the label from the count and 10 are the right margin. Five
    // lines give a height of 5 * 20 + 10 = 110.
    const double boxWidth = 30 + labelWidth + 16 + countWidth + 10;
    const double boxHeight = kLegendLine * static_cast<double>(lines.size()) + 10;
    // Nothing has been drawn yet, so leaving here gives no box and no switchable lines.
    if (boxHeight > view.LegendRoom()) {
        return {};  // a small picture: the legend would cover the plot or leave the canvas
    }
    const double boxLeft = view.LegendLeft();
    const double boxTop = view.PlotTop();
    cairo_rectangle(context, boxLeft, boxTop, boxWidth, boxHeight);
    cairo_set_source_rgba(context, 1, 1, 1, 0.88);
    // Keeps the rectangle's path for the outline stroked below.
    cairo_fill_preserve(context);
    SetGrey(context, 0.6);
    cairo_set_line_width(context, 1);
    cairo_stroke(context);

    std::vector<LegendEntry> entries;
    double y = boxTop + 5 + kLegendLine / 2;
    for (const Line& line : lines) {
        // Both warning lines give an entry without a type, so a click on either means the same
        // layer.
        if (line.type || line.warning) {
            entries.push_back({boxLeft, y - kLegendLine / 2, boxWidth, kLegendLine, line.type});
        }
        const bool faded = line.type ? hidden.types[*line.type] : line.warning && hidden.warnings;
        // The line is drawn into a group and painted once at reduced opacity, so its mark and
        // texts fade as one. Each push needs the matching pop below.
        if (faded) {
            cairo_push_group(context);
        }
        const double markX = boxLeft + 15;
        if (line.type) {
            DrawVectorDots(
                context,
                {VectorDot{static_cast<float>(markX), static_cast<float>(y), *line.type, 0, {}}});
        } else if (line.mark) {
            MarkLayer::StrokeOne(
                context, *line.mark, markX, y,
                *line.mark == MarkLayer::Kind::kRing ? kMarkSize : kMarkSize * 0.6);
        }
        // A zero is written only beside a type or a mark.
        const std::string count =
            line.count > 0 || line.type || line.mark ? DecimalText(line.count) : std::string();
        if (line.ramp) {
            // Fills the gap between the two texts: it starts 6 units after the label, which begins
            // at 30, and ends 6 units before the count, which ends 10 from the right edge.
            DrawRamp(context, counts.ink, boxLeft + 36 + TextWidth(context, line.label, style),
                     boxLeft + boxWidth - 16 - TextWidth(context, count, style), y);
        }
        SetGrey(context, 0.1);
        DrawText(context, line.label, boxLeft + 30, y + 4.5, style);
        DrawText(context, count, boxLeft + boxWidth - 10, y + 4.5, style, 1);
        if (faded) {
            cairo_pop_group_to_source(context);
            cairo_paint_with_alpha(context, kHiddenOpacity);
        }
        y += kLegendLine;
    }
    return entries;
}

std::string MapTitle(const std::string& name, const MapSource& source, std::uint64_t points) {
    std::string title =
        name + " — " + CountText(points, source.HoldsRecords() ? "record" : "point");
    // Only a date of eight characters is shown: "20240131" becomes "2024-01-31". Any other length,
    // such as an empty date, leaves this part out.
    if (const std::string date = source.Date(); date.size() == 8) {
        title += " — dated " + date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6);
    }
    return title;
}

void DrawTitle(cairo_t* context, double width, const MapView& view, const std::string& name,
               const MapSource& source, const MapCounts& counts) {
    if (!view.HasTitle()) {
        return;
    }
    SetGrey(context, 0.1);
    constexpr double kLeft = 16;
    // The last argument is the room between two margins of 16: 768 for a width of 800.
    DrawText(context, MapTitle(name, source, counts.points), kLeft, 26, {17, true}, 0,
             width - 2 * kLeft);
}

}  // namespace tarvelin

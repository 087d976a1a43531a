#include "mapping/map_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "core/number_text.h"
#include "mapping/basemap_drawing.h"
#include "mapping/cairo_handles.h"
#include "mapping/map_extent.h"
#include "mapping/map_marks.h"
#include "mapping/map_text.h"
#include "mapping/point_spill.h"

namespace tarvelin {

namespace {

constexpr double kFewDotSize = 9;
constexpr double kSmallDotSize = 5;  // as the raster's stencils
constexpr double kTickLength = 14;
constexpr double kFewMarkSize = 15;
constexpr double kMarkSize = 10;
constexpr double kLegendLine = 20;
constexpr std::size_t kLegendTypes = 12;
constexpr std::size_t kShapesPerFill = 10000;

// What the legend and the title count, gathered while drawing.
struct Counts {
    std::uint64_t points = 0;
    std::uint64_t outside = 0;  // true place outside the world's coordinates
    std::uint64_t wrapped = 0;
    std::uint64_t wrappedInWorld = 0;  // of those, read by the device at a place in the world
    std::array<std::uint64_t, 256> perType{};
};

// The second pass's common part: counting, and the warning marks at both places.
class Marks {
  public:
    Marks(const MapView& view, double size)
        : rings_(MarkLayer::Kind::kRing, view.PlotLeft(), view.PlotTop(), view.PlotWidth(),
                 view.PlotHeight(), size),
          crosses_(MarkLayer::Kind::kCross, view.PlotLeft(), view.PlotTop(), view.PlotWidth(),
                   view.PlotHeight(), size * 0.6),
          view_(view) {}

    // The point's true place when it lies in the world.
    std::optional<Place> Add(const MapPoint& point, Counts& counts) {
        ++counts.points;
        ++counts.perType[point.type];
        const Place place = TruePlace(point);
        const bool inWorld = InWorld(place);
        counts.outside += inWorld ? 0 : 1;
        if (const auto device = DevicePlace(point)) {
            ++counts.wrapped;
            if (inWorld) {
                rings_.Add(view_.X(place.lon), view_.Y(place.lat));
            }
            if (InWorld(*device)) {
                ++counts.wrappedInWorld;
                crosses_.Add(view_.X(device->lon), view_.Y(device->lat));
            }
        }
        return inWorld ? std::optional(place) : std::nullopt;
    }

    // Rings under the dots, so that every dot stays readable and a ring stands out around its
    // own dot; crosses, sparse as a hatching, over them, so that they show among other points.
    void StrokeRings(cairo_t* context) const { rings_.Stroke(context); }
    void StrokeCrosses(cairo_t* context) const { crosses_.Stroke(context); }

  private:
    MarkLayer rings_;
    MarkLayer crosses_;
    const MapView& view_;
};

struct VectorDot {
    float x;
    float y;
    std::uint8_t type;
    std::uint8_t headings;
    std::array<std::uint8_t, 9> halfAngles;
};

void DrawTicks(cairo_t* context, const std::vector<VectorDot>& dots) {
    SetGrey(context, 0.2);
    cairo_set_line_width(context, 1.5);
    for (const VectorDot& dot : dots) {
        for (std::size_t i = 0; i < dot.headings; ++i) {
            const double heading = 2.0 * dot.halfAngles[i] * std::numbers::pi / 180;
            cairo_move_to(context, dot.x, dot.y);
            cairo_line_to(context, dot.x + kTickLength * std::sin(heading),
                          dot.y - kTickLength * std::cos(heading));
        }
    }
    cairo_stroke(context);
}

// One path per type (in batches), so a vector file holds a few big paths, not one per dot.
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

// Up to kVectorPoints: every dot a vector shape, few enough to be held; up to
// kPointsWithHeadings also a tick per heading and a bigger dot.
Status DrawVectorPoints(cairo_t* context, const MapView& view, MapSource& source, bool few,
                        Counts& counts) {
    Marks marks(view, few ? kFewMarkSize : kMarkSize);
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

// The raster's resolution: the canvas's pixels, never fewer than the view's units.
double DeviceScale(cairo_t* context) {
    double x = 1;
    double y = 0;
    cairo_user_to_device_distance(context, &x, &y);
    return std::max(1.0, std::hypot(x, y));
}

// Many points: every dot is set straight into a raster the size of the plot, so the time per
// point stays tiny and memory depends on the canvas alone.
Status DrawRasterPoints(cairo_t* context, const MapView& view, MapSource& source, Counts& counts) {
    const double scale = DeviceScale(context);
    const int width = static_cast<int>(std::ceil(view.PlotWidth() * scale));
    const int height = static_cast<int>(std::ceil(view.PlotHeight() * scale));
    CairoSurface layer(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (const auto status = cairo_surface_status(layer.get()); status != CAIRO_STATUS_SUCCESS) {
        return Status::Error(std::string("cannot draw the points: ") +
                             cairo_status_to_string(status));
    }
    cairo_surface_flush(layer.get());
    unsigned char* pixels = cairo_image_surface_get_data(layer.get());
    const int stride = cairo_image_surface_get_stride(layer.get());
    std::array<std::uint32_t, 256> argb{};
    std::array<const Stencil*, 256> stencils{};
    for (std::size_t type = 0; type < argb.size(); ++type) {
        const auto typed = static_cast<std::uint8_t>(type);
        const Rgb colour = TypeColour(typed);
        argb[type] = 0xFF000000u | std::uint32_t{colour.red} << 16 |
                     std::uint32_t{colour.green} << 8 | colour.blue;
        stencils[type] = &ShapeStencil(TypeShape(typed));
    }
    const double left = view.PlotLeft();
    const double top = view.PlotTop();
    Marks marks(view, kMarkSize);

    Status read = source.Read(MapDetail::kTypes, [&](const MapPoint& point) {
        const auto place = marks.Add(point, counts);
        if (!place) {
            return;
        }
        const auto cx = static_cast<int>(std::floor((view.X(place->lon) - left) * scale));
        const auto cy = static_cast<int>(std::floor((view.Y(place->lat) - top) * scale));
        const Stencil& stencil = *stencils[point.type];
        const std::uint32_t colour = argb[point.type];
        for (int row = 0; row < 5; ++row) {
            const int y = cy - 2 + row;
            if (y < 0 || y >= height) {
                continue;
            }
            auto* line = reinterpret_cast<std::uint32_t*>(pixels + std::ptrdiff_t{y} * stride);
            for (int column = 0; column < 5; ++column) {
                const int x = cx - 2 + column;
                if ((stencil[row] >> (4 - column) & 1) != 0 && x >= 0 && x < width) {
                    line[x] = colour;
                }
            }
        }
    });
    marks.StrokeRings(context);
    cairo_surface_mark_dirty(layer.get());
    cairo_save(context);
    cairo_translate(context, left, top);
    cairo_scale(context, 1 / scale, 1 / scale);
    cairo_set_source_surface(context, layer.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_NEAREST);
    cairo_paint(context);
    cairo_restore(context);
    marks.StrokeCrosses(context);
    return read;
}

void DrawLegend(cairo_t* context, const MapView& view, const Counts& counts) {
    struct Line {
        std::string label;
        std::uint64_t count;
        std::optional<std::uint8_t> type = std::nullopt;
        std::optional<MarkLayer::Kind> mark = std::nullopt;
    };
    std::vector<Line> lines;
    std::uint64_t otherTypes = 0;
    std::uint64_t otherCount = 0;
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
    lines.push_back({"not in 24 bits", counts.wrapped, std::nullopt, MarkLayer::Kind::kRing});
    lines.push_back(
        {"device's place", counts.wrappedInWorld, std::nullopt, MarkLayer::Kind::kCross});
    if (counts.outside > 0) {
        lines.push_back({"outside the map", counts.outside});
    }

    const TextStyle style{12};
    double labelWidth = 0;
    double countWidth = 0;
    for (const Line& line : lines) {
        labelWidth = std::max(labelWidth, TextWidth(context, line.label, style));
        countWidth = std::max(countWidth, TextWidth(context, DecimalText(line.count), style));
    }
    const double boxWidth = 30 + labelWidth + 16 + countWidth + 10;
    const double boxHeight = kLegendLine * static_cast<double>(lines.size()) + 10;
    if (boxHeight > view.LegendRoom()) {
        return;  // a small picture: the legend would cover the plot or leave the canvas
    }
    const double boxLeft = view.LegendLeft();
    const double boxTop = view.PlotTop();
    cairo_rectangle(context, boxLeft, boxTop, boxWidth, boxHeight);
    cairo_set_source_rgba(context, 1, 1, 1, 0.88);
    cairo_fill_preserve(context);
    SetGrey(context, 0.6);
    cairo_set_line_width(context, 1);
    cairo_stroke(context);

    double y = boxTop + 5 + kLegendLine / 2;
    for (const Line& line : lines) {
        const double markX = boxLeft + 15;
        if (line.type) {
            const VectorDot dot{
                static_cast<float>(markX), static_cast<float>(y), *line.type, 0, {}};
            DrawVectorDots(context, {dot}, kFewDotSize, false);
        } else if (line.mark) {
            MarkLayer::StrokeOne(
                context, *line.mark, markX, y,
                *line.mark == MarkLayer::Kind::kRing ? kMarkSize : kMarkSize * 0.6);
        }
        SetGrey(context, 0.1);
        DrawText(context, line.label, boxLeft + 30, y + 4.5, style);
        DrawText(context, DecimalText(line.count), boxLeft + boxWidth - 10, y + 4.5, style, 1);
        y += kLegendLine;
    }
}

void DrawTitle(cairo_t* context, double width, const MapView& view, const MapOptions& options,
               const MapSource& source, const Counts& counts) {
    if (!view.HasTitle()) {
        return;
    }
    std::string title =
        options.name + " — " + CountText(counts.points, source.HoldsRecords() ? "record" : "point");
    if (const std::string date = source.Date(); date.size() == 8) {
        title += " — dated " + date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6);
    }
    SetGrey(context, 0.1);
    constexpr double kLeft = 16;
    DrawText(context, title, kLeft, 26, {17, true}, 0, width - 2 * kLeft);
}

void DrawNoPoints(cairo_t* context, const MapView& view) {
    SetGrey(context, 0.35);
    DrawText(context, "no points", view.PlotLeft() + view.PlotWidth() / 2,
             view.PlotTop() + view.PlotHeight() / 2, {36, true}, 0.5);
}

void ClipToPlot(cairo_t* context, const MapView& view) {
    cairo_rectangle(context, view.PlotLeft(), view.PlotTop(), view.PlotWidth(), view.PlotHeight());
    cairo_clip(context);
}

}  // namespace

Status DrawMap(cairo_t* context, double width, double height, MapSource& source,
               const MapOptions& options) {
    MapExtent extent;
    // A source held in memory is read again; any other is kept in a spill for the second pass.
    const bool held = source.HeldInMemory();
    PointSpill spill;
    if (!held) {
        if (Status opened = spill.Open(); !opened) {
            return opened;
        }
    }
    if (Status read = source.Read(MapDetail::kTypes,
                                  [&](const MapPoint& point) {
                                      extent.Add(point);
                                      if (!held) {
                                          spill.Add(point);
                                      }
                                  });
        !read) {
        return read;
    }
    MapSource& again = held ? source : spill;
    const MapView view = options.extent ? MapView::Showing(width, height, *options.extent)
                                        : MapView(width, height, extent.box.value_or(GeoBox{}));
    const BasemapLayers* world = nullptr;
    if (options.world != nullptr) {
        const GeoBox& visible = view.Visible();
        const Result<const BasemapLayers*> layers =
            options.world->ForSpan(visible.east - visible.west);
        if (!layers) {
            return layers.Failure();
        }
        world = *layers;
    }

    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    cairo_save(context);
    ClipToPlot(context, view);
    if (world != nullptr) {
        cairo_set_source_rgb(context, 0.925, 0.953, 0.976);
    } else {
        cairo_set_source_rgb(context, 0.97, 0.98, 0.99);
    }
    cairo_paint(context);
    if (world != nullptr) {
        DrawWorld(context, view, *world);
    }
    if (options.basemap != nullptr) {
        DrawUserLines(context, view, *options.basemap);
    }
    cairo_restore(context);
    DrawGraticule(context, view);

    cairo_save(context);
    ClipToPlot(context, view);
    const bool vector =
        cairo_surface_get_type(cairo_get_target(context)) != CAIRO_SURFACE_TYPE_IMAGE;
    Counts counts;
    Status drawn;
    // The spill holds no headings, so the few points that show them are read afresh.
    if (extent.onMap <= kPointsWithHeadings) {
        drawn = DrawVectorPoints(context, view, source, true, counts);
    } else if (vector && extent.onMap <= kVectorPoints) {
        drawn = DrawVectorPoints(context, view, again, false, counts);
    } else {
        drawn = DrawRasterPoints(context, view, again, counts);
    }
    cairo_restore(context);
    if (!drawn) {
        return drawn;
    }
    if (counts.points == 0) {
        DrawNoPoints(context, view);
    }
    cairo_rectangle(context, view.PlotLeft() + 0.5, view.PlotTop() + 0.5, view.PlotWidth() - 1,
                    view.PlotHeight() - 1);
    SetGrey(context, 0.45);
    cairo_set_line_width(context, 1);
    cairo_stroke(context);
    DrawLegend(context, view, counts);
    DrawTitle(context, width, view, options, source, counts);

    if (const auto status = cairo_status(context); status != CAIRO_STATUS_SUCCESS) {
        return Status::Error(std::string("cannot draw the map: ") + cairo_status_to_string(status));
    }
    return {};
}

}  // namespace tarvelin

#include "mapping/raster_points.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "mapping/cairo_handles.h"
#include "mapping/map_symbols.h"

namespace tarvelin {

namespace {

// The raster's resolution: the canvas's pixels, never fewer than the view's units.
double DeviceScale(cairo_t* context) {
    double x = 1;
    double y = 0;
    cairo_user_to_device_distance(context, &x, &y);
    return std::max(1.0, std::hypot(x, y));
}

}  // namespace

Status DrawRasterPoints(cairo_t* context, const MapView& view, MapSource& source, MapCounts& counts,
                        PointPick* pick, const PointFlags* flagged, const MapHidden& hidden) {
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
    PointMarks marks(view, kMarkSize, pick, flagged, hidden);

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

}  // namespace tarvelin

/*
 * Draws a whole map in a fixed order: extent, view, basemap layers and tiles are settled first,
 * then the ground, lines, graticule, points and aids are painted, and the frame, legend and title
 * come last. The points pass through up to twice, once to find their extent and again to be drawn,
 * from the source or from a spill of it. Over tiles, everything up to the aids is gathered in a
 * cairo group and laid on the tiles afterwards.
 */
#include "mapping/map_drawing.h"

#include "mapping/basemap_drawing.h"
#include "mapping/cairo_handles.h"
#include "mapping/city_details.h"
#include "mapping/map_extent.h"
#include "mapping/map_legend.h"
#include "mapping/map_symbols.h"
#include "mapping/map_text.h"
#include "mapping/point_spill.h"
#include "mapping/raster_points.h"
#include "mapping/tile_drawing.h"
#include "mapping/vector_points.h"

namespace tarvelin {

namespace {

void DrawNoPoints(cairo_t* context, const MapView& view) {
    SetGrey(context, 0.35);
    DrawText(context, "no points", view.PlotLeft() + view.PlotWidth() / 2,
             view.PlotTop() + view.PlotHeight() / 2, {36, true}, 0.5);
}

// The clip lasts until the context is restored, so callers save it first.
void ClipToPlot(cairo_t* context, const MapView& view) {
    cairo_rectangle(context, view.PlotLeft(), view.PlotTop(), view.PlotWidth(), view.PlotHeight());
    cairo_clip(context);
}

}  // namespace

Result<DrawnMap> DrawMap(cairo_t* context, double width, double height, MapSource& source,
                         const MapOptions& options) {
    // A source held in memory knows its extent and is read again to draw; any other is read
    // once for the extent and kept in a spill for the pass that draws.
    const MapExtent* known = source.KnownExtent();
    MapExtent extent = known != nullptr ? *known : MapExtent{};
    PointSpill spill;
    if (known == nullptr) {
        if (Status opened = spill.Open(); !opened) {
            return opened;
        }
        if (Status read = source.Read(MapDetail::kHeadings,
                                      [&](const MapPoint& point) {
                                          extent.Add(point);
                                          spill.Add(point);
                                      });
            !read) {
            return read;
        }
    }
    MapSource& again = known != nullptr ? source : spill;
    const MapProjection projection =
        options.tiles != nullptr ? MapProjection::kWebMercator : MapProjection::kEquirectangular;
    // A given extent wins over the points' box; with no points on the map there is no box, and a
    // default GeoBox stands in.
    const MapView view = options.extent
                             ? MapView::Showing(width, height, *options.extent, projection)
                             : MapView(width, height, extent.box.value_or(GeoBox{}), projection);
    const BasemapLayers* world = nullptr;
    if (options.world != nullptr) {
        // The visible width in degrees chooses which layers are drawn.
        const GeoBox& visible = view.Visible();
        const Result<const BasemapLayers*> layers =
            options.world->ForSpan(visible.east - visible.west);
        if (!layers) {
            return layers.Failure();
        }
        world = *layers;
    }

    std::vector<tiles::TileKey> tileKeys;
    if (options.tiles != nullptr) {
        tileKeys = TilesInView(view, TileZoom(view, options.tiles->DeepestZoom()));
        if (Status wanted = options.tiles->Want(tileKeys); !wanted) {
            return wanted;
        }
    }

    // Nothing has touched the canvas up to here, so the failures above leave it as it was.
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    // Over tiles, what lies on them is drawn first, so that tiles that come meanwhile are in
    // this picture.
    if (options.tiles != nullptr) {
        cairo_push_group(context);
    }
    cairo_save(context);
    ClipToPlot(context, view);
    if (options.tiles == nullptr) {
        if (world != nullptr) {
            SetSea(context);
        } else {
            cairo_set_source_rgb(context, 0.97, 0.98, 0.99);
        }
        cairo_paint(context);
        if (world != nullptr) {
            DrawWorld(context, view, *world);
        }
    }
    if (options.basemap != nullptr) {
        DrawUserLines(context, view, *options.basemap);
    }
    cairo_restore(context);
    DrawGraticule(context, view);

    cairo_save(context);
    PointsBoxOf(view).Clip(context);
    // cairo_get_target() gives the surface the context was made for, even inside a group, so tiles
    // do not change this choice.
    const bool vector =
        cairo_surface_get_type(cairo_get_target(context)) != CAIRO_SURFACE_TYPE_IMAGE;
    DrawnMap map{view, options.pick ? std::make_shared<PointPick>(view) : nullptr, {}, {}, {}};
    MapCounts counts;
    const PointFlags* flagged = options.flagged ? &options.flagged : nullptr;
    // A failure is kept in `drawn` and returned only further down, so that the saved state and the
    // group are undone first.
    Status drawn = vector && extent.onMap <= kVectorPoints
                       ? DrawVectorPoints(context, view, again, counts, map.pick.get(), flagged,
                                          options.hidden)
                       : DrawRasterPoints(context, view, again, counts, map.pick.get(), flagged,
                                          options.hidden);
    if (drawn && options.cityDetails && AtCityZoom(view)) {
        // The spill holds no labels: the source itself, which then is held in memory.
        const bool labelled = extent.onMap <= kVectorPoints;
        Result<PointsInView> inView = FindPointsInView(
            view, source, options.hidden, labelled ? MapDetail::kLabels : MapDetail::kTypes);
        if (!inView) {
            drawn = inView.Failure();
        } else if (labelled) {
            DrawPointLabels(context, view, inView->points);
        } else {
            map.unlabelled = std::move(inView->ordinals);
        }
        DrawScaleBar(context, view);
    }
    cairo_restore(context);
    if (options.tiles != nullptr) {
        CairoPattern over(cairo_pop_group(context));
        cairo_save(context);
        ClipToPlot(context, view);
        // Drawn straight on the canvas, now that the group is popped; `world` goes along for the
        // places of tiles that did not come.
        map.tiles = {tileKeys.size(), DrawTiles(context, view, *options.tiles, tileKeys, world)};
        cairo_restore(context);
        // The plot's clip is gone by now, so that the graticule's labels outside the plot, which
        // are in the group too, are not cut off.
        cairo_set_source(context, over.get());
        cairo_paint(context);
    }
    if (!drawn) {
        return drawn;
    }
    if (counts.points == 0) {
        DrawNoPoints(context, view);
    }
    // Half a pixel inwards, the one-pixel line lies wholly within the plot's edge.
    cairo_rectangle(context, view.PlotLeft() + 0.5, view.PlotTop() + 0.5, view.PlotWidth() - 1,
                    view.PlotHeight() - 1);
    SetGrey(context, 0.45);
    cairo_set_line_width(context, 1);
    cairo_stroke(context);
    if (options.tiles != nullptr) {
        DrawAttribution(context, view, options.tiles->Attribution());
    }
    map.legend = DrawLegend(context, view, counts, options.hidden);
    DrawTitle(context, width, view, options.name, source, counts);

    // A cairo context keeps its first error and ignores later drawing, so one check at the end
    // covers every call above.
    if (const auto status = cairo_status(context); status != CAIRO_STATUS_SUCCESS) {
        return Status::Error(std::string("cannot draw the map: ") + cairo_status_to_string(status));
    }
    return map;
}

}  // namespace tarvelin

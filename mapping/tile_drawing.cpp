/*
 * Chooses the zoom and the tiles that cover a view's plot, paints the tiles that have come and
 * fills the gaps with sea and, if given, the world's layers. TileZoom gives a zoom for
 * TilesInView, and DrawTiles takes keys like those it returns, asking the backdrop once for each.
 * Positions pass through fractions of the world's width, 0 to 1 from the north-west, which the
 * view's WorldPixels turns into canvas units.
 */
#include "mapping/tile_drawing.h"

#include <algorithm>
#include <cmath>

#include "mapping/basemap_drawing.h"
#include "mapping/cairo_handles.h"
#include "mapping/map_symbols.h"
#include "mapping/map_text.h"

namespace tarvelin {

namespace {

struct TileRect {
    double left, top, right, bottom;
};

// Edges on whole units, so that neighbouring tiles meet without a seam of antialiasing.
TileRect RectOf(const MapView& view, const tiles::TileKey& key) {
    // Zoom z splits the world into 2^z tiles a side: a world 1024 wide at zoom 2 has tiles of 256.
    const double side = view.WorldPixels() / std::ldexp(1.0, key.z);
    const double left = view.X(-180) + key.x * side;
    const double top = view.PlotTop() + (key.y * side - view.TopY() * view.WorldPixels());
    // The far edges are rounded from the exact sum, not from a rounded side. With a side of 100.4
    // from 0, the tiles span 0 to 100 and 100 to 201, sharing an edge although their widths
    // differ.
    return {std::round(left), std::round(top), std::round(left + side), std::round(top + side)};
}

// The surface borrows the image's pixels without copying them, so the image must outlive this
// call; DrawTiles holds it meanwhile.
void DrawTile(cairo_t* context, const TileRect& rect, const tiles::TileImage& image) {
    // cairo only reads the pixels of a surface it draws from.
    CairoSurface surface(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())),
        CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4));
    cairo_save(context);
    cairo_rectangle(context, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    cairo_clip(context);
    cairo_translate(context, rect.left, rect.top);
    cairo_scale(context, (rect.right - rect.left) / image.width,
                (rect.bottom - rect.top) / image.height);
    cairo_set_source_surface(context, surface.get(), 0, 0);
    // Bilinear filtering at the border samples past the image. Padding repeats the edge pixels
    // there, where transparent ones would leave a pale seam; the clip keeps the padding inside the
    // tile's rectangle.
    cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_BILINEAR);
    cairo_paint(context);
    cairo_restore(context);
}

}  // namespace

int TileZoom(const MapView& view, int deepest) {
    // Rounding the logarithm picks the nearest scale: a world 6 tiles wide gives 2.58, so zoom 3,
    // whose 8 tiles are drawn at 0.75 of their size.
    const double zoom = std::round(std::log2(view.WorldPixels() / tiles::kTilePixels));
    return static_cast<int>(std::clamp(zoom, 0.0, static_cast<double>(deepest)));
}

std::vector<tiles::TileKey> TilesInView(const MapView& view, int zoom) {
    const double count = std::ldexp(1.0, zoom);
    // The column or row holding a fraction of the world: 0.6 at zoom 2 is 2.4, so 2. Fractions
    // outside the world stay at its first or last tile, so no key lies beyond the grid.
    const auto index = [count](double unit) {
        return static_cast<std::uint32_t>(std::clamp(std::floor(unit * count), 0.0, count - 1));
    };
    const double leftX = tiles::MercatorX(view.Visible().west);
    const double rightX = leftX + view.PlotWidth() / view.WorldPixels();
    const double bottomY = view.TopY() + view.PlotHeight() / view.WorldPixels();
    // A plot's far edge that lies on a tile's edge shows nothing of the next tile.
    const double inside = 1e-9;
    std::vector<tiles::TileKey> keys;
    // At zoom 2 a plot ending exactly at 0.5 stops at row 1, not 2.
    for (std::uint32_t y = index(view.TopY()); y <= index(bottomY - inside); ++y) {
        for (std::uint32_t x = index(leftX); x <= index(rightX - inside); ++x) {
            keys.push_back({zoom, x, y});
        }
    }
    return keys;
}

std::size_t DrawTiles(cairo_t* context, const MapView& view, TileBackdrop& backdrop,
                      const std::vector<tiles::TileKey>& keys, const BasemapLayers* world) {
    // Gaps are gathered first, so that the world is drawn once through one clip rather than once
    // for each gap.
    std::vector<TileRect> missing;
    for (const tiles::TileKey& key : keys) {
        const TileRect rect = RectOf(view, key);
        if (const auto image = backdrop.Had(key); image != nullptr) {
            DrawTile(context, rect, *image);
        } else {
            missing.push_back(rect);
        }
    }
    if (missing.empty()) {
        return 0;
    }
    cairo_save(context);
    for (const TileRect& rect : missing) {
        cairo_rectangle(context, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top);
    }
    cairo_clip(context);
    SetSea(context);
    cairo_paint(context);
    if (world != nullptr) {
        DrawWorld(context, view, *world);
    }
    cairo_restore(context);
    return missing.size();
}

void DrawAttribution(cairo_t* context, const MapView& view, const std::string& text) {
    if (text.empty()) {
        return;
    }
    const TextStyle style{10};
    const double room = view.PlotWidth() - 8;
    // The band is the text plus 4 units on either side, and never wider than the plot: in a plot
    // of 300, a text of 400 is held to 292 and the band to 300.
    const double width = std::min(TextWidth(context, text, style), room);
    const double right = view.PlotLeft() + view.PlotWidth();
    const double bottom = view.PlotTop() + view.PlotHeight();
    cairo_rectangle(context, right - width - 8, bottom - 16, width + 8, 16);
    cairo_set_source_rgba(context, 1, 1, 1, 0.75);
    cairo_fill(context);
    SetGrey(context, 0.2);
    DrawText(context, text, right - 4, bottom - 4, style, 1, room);
}

}  // namespace tarvelin

#pragma once

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

#include "mapping/map_view.h"
#include "mapping/tile_backdrop.h"
#include "mapping/world_basemap.h"

namespace tarvelin {

// The zoom whose tiles come nearest to the view's own scale (drawn between 0.71 and 1.41
// times their size), no deeper than `deepest`. The view is Web Mercator.
int TileZoom(const MapView& view, int deepest);
// The tiles of `zoom` that the view's plot shows, row by row from the north-west.
std::vector<tiles::TileKey> TilesInView(const MapView& view, int zoom);
// Draws in the plot the tiles had of `keys`, and under those not had the sea and `world`
// (null: the sea alone); gives how many were not had. Clip to the plot first.
std::size_t DrawTiles(cairo_t* context, const MapView& view, TileBackdrop& backdrop,
                      const std::vector<tiles::TileKey>& keys, const BasemapLayers* world);
// The tiles' credit in the plot's bottom right corner, on a light band.
void DrawAttribution(cairo_t* context, const MapView& view, const std::string& text);

}  // namespace tarvelin

#pragma once

#include <cairo.h>

#include <vector>

#include "mapping/map_view.h"
#include "mapping/polyline.h"
#include "mapping/world_basemap.h"

namespace tarvelin {

// The shipped basemap under everything: sea, land, coastlines and borders. Clip to the plot
// first.
void DrawWorld(cairo_t* context, const MapView& view, const BasemapLayers& layers);
// A user's own lines, split where a step crosses the date line.
void DrawUserLines(cairo_t* context, const MapView& view, const std::vector<Polyline>& lines);
// Meridians and parallels at a round step, labelled outside the plot; never a label beyond
// the world.
void DrawGraticule(cairo_t* context, const MapView& view);

}  // namespace tarvelin

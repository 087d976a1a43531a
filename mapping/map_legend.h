#pragma once

#include <cairo.h>

#include <string>

#include "mapping/map_source.h"
#include "mapping/map_view.h"
#include "mapping/point_marks.h"

namespace tarvelin {

// The legend beside the plot: a line per type (the first few), the warning marks and what lies
// outside the map, each with its count. Left out where the room beside the plot is too small.
void DrawLegend(cairo_t* context, const MapView& view, const MapCounts& counts);

// The title above the plot: `name`, the count of points (a package's records) and a package's
// date.
void DrawTitle(cairo_t* context, double width, const MapView& view, const std::string& name,
               const MapSource& source, const MapCounts& counts);

}  // namespace tarvelin

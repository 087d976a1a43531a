#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mapping/map_legend.h"
#include "mapping/map_source.h"
#include "mapping/map_symbols.h"
#include "mapping/map_view.h"
#include "mapping/point_marks.h"
#include "mapping/point_pick.h"
#include "mapping/polyline.h"
#include "mapping/tile_backdrop.h"
#include "mapping/world_basemap.h"

namespace tarvelin {

// Up to this many, a vector surface (SVG, PDF) gets every dot as a vector shape; beyond, and
// on an image surface, the dots are set into a raster at the canvas's resolution.
inline constexpr std::uint64_t kVectorPoints = 100000;

struct MapOptions {
    std::string name;                                // the file's name, for the title
    WorldBasemap* world = nullptr;                   // land, coasts and borders; null for none
    const std::vector<Polyline>* basemap = nullptr;  // the user's own lines, over the world's
    std::optional<GeoBox> extent = std::nullopt;     // shown as it is; default: the points' box
    bool pick = false;                               // gather a PointPick while drawing
    // The points that a finding of check concerns, ringed and counted in the legend; asked in
    // the drawing pass only, point by point in Read()'s order. None: none is.
    PointFlags flagged = nullptr;
    MapHidden hidden = {};  // what a viewer has switched off
    // A viewer's aids at city zoom (city_details.h): the scale bar, and the labels of the few
    // points in view, drawn at once while no more than kVectorPoints land on the map (so many
    // are held with their labels); beyond, DrawnMap::unlabelled names them.
    bool cityDetails = false;
    // Street tiles under the points, in Web Mercator, with `world` under the tiles that did
    // not come; null: none, and the equirectangular view.
    TileBackdrop* tiles = nullptr;
};

// How many tiles a map over tiles shows, and how many of them did not come.
struct DrawnTiles {
    std::size_t shown = 0;
    std::size_t missing = 0;
};

// What DrawMap drew: the view its plot shows, where asked for which point lies where, and
// where the legend's lines that a viewer can switch lie.
struct DrawnMap {
    MapView view;
    std::shared_ptr<PointPick> pick;
    std::vector<LegendEntry> legend;
    DrawnTiles tiles;
    // With MapOptions::cityDetails, the numbers of the few points in view whose labels are
    // still to be drawn (DrawPointLabels), in Read()'s order.
    std::vector<std::uint64_t> unlabelled;
};

// Draws the map of `source` on a width x height canvas (in the context's user units): one pass
// over the source for the extent, which keeps the points in a temporary file for the passes
// that draw; a source that knows its extent is only read to draw. Uses nothing but its arguments,
// so a front end may draw on another thread. Fails when the source or the basemap cannot be read or
// cairo fails (with Status::Stopped() when the source was stopped); the canvas is then incomplete.
Result<DrawnMap> DrawMap(cairo_t* context, double width, double height, MapSource& source,
                         const MapOptions& options);

}  // namespace tarvelin

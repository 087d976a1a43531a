#pragma once

#include <cairo.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>

#include "mapping/map_extent.h"
#include "mapping/map_marks.h"
#include "mapping/map_view.h"
#include "mapping/point_density.h"
#include "mapping/point_pick.h"
#include "mapping/point_spots.h"
#include "mapping/points_box.h"

namespace tarvelin {

// The legend's warning marks.
inline constexpr double kMarkSize = 10;

// Whether a finding of check concerns the point visited as number `ordinal` (from 0).
using PointFlags = std::function<bool(std::uint64_t ordinal)>;

// What a viewer leaves out of the drawing: the dots of some types, neither drawn nor picked nor
// marked, and the 24-bit warnings layer (the rings and crosses). The legend still counts both.
struct MapHidden {
    std::bitset<256> types;
    bool warnings = false;
};

// What the legend and the title count, gathered while drawing.
struct MapCounts {
    std::uint64_t points = 0;
    std::uint64_t outside = 0;  // true place outside the world's coordinates
    std::uint64_t wrapped = 0;
    std::uint64_t wrappedInWorld = 0;  // of those, read by the device at a place in the world
    std::uint64_t flagged = 0;         // on lines with a finding of check (MapOptions::flagged)
    std::array<std::uint64_t, 256> perType{};
    InkScale ink;  // the density ink's scale, where cells are drawn as ink
};

// Where the points are drawn: a lone ring's radius beyond the world's edge.
PointsBox PointsBoxOf(const MapView& view);

// What the drawing pass does for every point, however its dots are drawn: counting, the
// density of the dots, the warning marks at both places, and the pick, when one is asked for,
// with the dots' own places. Settle() once every point is added, then draw.
class PointMarks {
  public:
    // `flagged`, when given, by ordinal: the points that a finding of check concerns.
    PointMarks(const MapView& view, PointPick* pick, const PointFlags* flagged,
               const MapHidden& hidden);

    // Where the point's dot goes on the canvas, when its true place lies in the world and its
    // type is shown.
    std::optional<Spot> Add(const MapPoint& point, MapCounts& counts);
    // Where the dot of `point`, at its true `place`, goes, as Add() puts it.
    Spot SpotAt(const MapPoint& point, const Place& place) const { return spots_.At(point, place); }
    // Sets the ink's scale in `counts`.
    void Settle(MapCounts& counts);

    // How the dot at (x, y) is drawn; none beyond where points are drawn.
    const MarkLook* DotLook(double x, double y) const { return dots_.Look(x, y); }
    // Under the dots, in this order: the density ink of dots and warnings, then the rings, so
    // that every dot stays readable and a ring stands out around its own dot.
    void DrawInk(cairo_t* context) const;
    void StrokeRings(cairo_t* context) const { rings_.Stroke(context); }
    void StampRings(StampRaster& raster) const { rings_.Stamp(raster); }
    // Crosses, over the dots, so that they show among other points.
    void StrokeCrosses(cairo_t* context) const { crosses_.Stroke(context); }
    void StampCrosses(StampRaster& raster) const { crosses_.Stamp(raster); }

  private:
    PointMarks(const MapView& view, const PointsBox& box, PointPick* pick,
               const PointFlags* flagged, const MapHidden& hidden);

    const PointFlags* flagged_;
    const MapHidden& hidden_;
    PointDensity dots_;
    MarkLayer rings_;
    MarkLayer crosses_;
    InkScale ink_;
    PointSpots spots_;
    PointPick* pick_;
};

}  // namespace tarvelin

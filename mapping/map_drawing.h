#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mapping/map_source.h"
#include "mapping/polyline.h"

namespace tarvelin {

struct GeoBox {
    double west = -180;
    double south = -90;
    double east = 180;
    double north = 90;
};

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Rgb&) const = default;
};

// Dots of a type; types share a colour only when there are more of them than colours.
Rgb TypeColour(std::uint8_t type);
// Marks points whose latitude or longitude the main record's 24 bits do not hold.
inline constexpr Rgb kWarningColour{0xE0, 0x00, 0x1B};

// Up to this many points on the map, dots are drawn one by one with a tick per heading.
inline constexpr std::uint64_t kPointsWithHeadings = 2000;

// Where a canvas shows which part of the world: an equirectangular view (a degree of latitude
// is as long as a degree of longitude), north up and east to the right, fitted into the plot
// area below the title and beside the axis labels.
class MapView {
  public:
    // `extent` is the box of the points; the view adds a margin and stays within the world.
    MapView(double width, double height, const GeoBox& extent);

    double X(double lon) const { return plotLeft_ + (lon - visible_.west) * scale_; }
    double Y(double lat) const { return plotTop_ + (visible_.north - lat) * scale_; }
    const GeoBox& Visible() const { return visible_; }
    double PlotLeft() const { return plotLeft_; }
    double PlotTop() const { return plotTop_; }
    double PlotWidth() const { return plotWidth_; }
    double PlotHeight() const { return plotHeight_; }
    double PixelsPerDegree() const { return scale_; }

  private:
    double plotLeft_ = 0;
    double plotTop_ = 0;
    double plotWidth_ = 0;
    double plotHeight_ = 0;
    double scale_ = 1;
    GeoBox visible_;
};

struct MapOptions {
    std::string name;                                // the file's name, for the title
    const std::vector<Polyline>* basemap = nullptr;  // drawn under the graticule and the points
};

// Draws the map of `source` on a width x height canvas: two passes over the source, one for
// the extent and the counts, one to draw. False, with `error` set, when the source cannot be
// read or cairo fails; the canvas is then incomplete.
bool DrawMap(cairo_t* context, double width, double height, MapSource& source,
             const MapOptions& options, std::string& error);

}  // namespace tarvelin

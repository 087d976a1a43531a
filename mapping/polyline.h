#pragma once

#include <vector>

namespace tarvelin {

struct LonLat {
    double lon = 0;
    double lat = 0;
};
// A line of a basemap in WGS 84 longitude and latitude; each ring of a polygon is one too.
// Plain data, so that a reader elsewhere (GDAL's, in geodata/) can fill it without linking the
// drawing.
using Polyline = std::vector<LonLat>;

}  // namespace tarvelin

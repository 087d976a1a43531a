#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "core/status.h"

namespace tarvelin::geodata {

// GDAL's GPX reader takes a position's attributes with atof, so "abc" becomes 0 and "22.5x"
// 22.5 without a word. This reads the attributes themselves: a failure naming the feature
// ("Feature 2 of layer "waypoints"") as the import numbers it, when a lat or lon of a point of
// one of `layers` (GDAL's names: waypoints, route_points, track_points) is not a number. A
// file the XML reader cannot read to its end is left to GDAL's own report.
Status CheckGpxPositions(const std::filesystem::path& path, const std::set<std::string>& layers);

}  // namespace tarvelin::geodata

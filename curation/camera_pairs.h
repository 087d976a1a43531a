#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/same_camera.h"

namespace tarvelin::curation {

// Two points that are the same camera, by their indices, first < second.
struct CameraPair {
    std::uint32_t first;
    std::uint32_t second;
    double metres;
};

// Every pair of `cameras` that is the same camera within `maxMetres` and that `wanted` (given
// the two indices, first < second) allows, in no particular order. The points are sorted into
// cubic cells of the unit sphere's space twice as wide as the chord of `maxMetres`, so only
// points in neighbouring cells on the side of the half they lie in are compared: near the poles and
// across the date line as anywhere else. Points whose coordinates are not finite are never the same
// camera.
std::vector<CameraPair> SameCameraPairs(
    std::span<const Camera> cameras, double maxMetres,
    const std::function<bool(std::uint32_t, std::uint32_t)>& wanted);

}  // namespace tarvelin::curation

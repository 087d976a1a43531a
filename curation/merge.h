#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/same_camera.h"
#include "core/status.h"
#include "curation/type_map.h"
#include "point_list/point_source.h"

namespace tarvelin::curation {

struct MergeOptions {
    double metres = kDefaultSameCameraMetres;
    TypeMap types;
    bool renumber = false;  // ids 1..n instead of the ids as read
};

// A point left out, and the kept point it is the same camera as: the closest, and of equally
// close ones the one kept first. Points are numbered from 0 over all sources in order.
struct DroppedPoint {
    std::uint32_t point;
    std::uint32_t kept;
    double metres;
};

struct MergeReport {
    struct Counts {
        std::uint64_t read = 0;
        std::uint64_t kept = 0;
    };
    std::vector<Counts> sources;  // in the order given
    std::vector<DroppedPoint> dropped;
};

// Reads the sources in the order given, lines in file order, and keeps each point unless a point
// already kept is the same camera; writes the kept points to `out` as the jobs read them, after
// the header of the first source if it has one, and, unless `reportPath` is empty, one CSV row per
// dropped point there. Nothing is written when a source cannot be read or an output is refused
// (also when it is one of the sources); the Status names the file and the reason.
Status Merge(const std::vector<PointInput>& sources, const std::filesystem::path& out,
             const std::filesystem::path& reportPath, const MergeOptions& options,
             MergeReport& report);

}  // namespace tarvelin::curation

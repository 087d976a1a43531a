#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"
#include "curation/type_map.h"
#include "point_list/point_source.h"

namespace tarvelin::curation {

enum class SplitBy { kType, kSpeed, kCount };

struct SplitOptions {
    SplitBy by = SplitBy::kType;
    std::uint64_t count = 0;  // points a part holds at most, for kCount
    TypeMap types;
};

struct SplitPart {
    std::filesystem::path path;
    std::uint64_t points = 0;
};

// Writes the points of `source` into lists in `folder` (made when missing), each as the jobs
// read the points, after the source's header if it has one: one per type as the package
// encodes it (after `types`), "type-005.txt"; one per speed (the whole number the jobs truncate
// it to), "speed-060.txt"; or parts of at most `count` points in latitude order (the order of
// the package, equal latitudes in list order), "part-001.txt". The numbers are padded so that
// the names sort in their order. The lists are placed together, or none when anything fails;
// the Status names the file and the reason.
Status Split(const PointInput& source, const std::filesystem::path& folder,
             const SplitOptions& options, std::vector<SplitPart>& parts);

}  // namespace tarvelin::curation

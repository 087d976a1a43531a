#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/same_camera.h"
#include "core/status.h"
#include "curation/camera_list.h"
#include "curation/type_map.h"
#include "point_list/point_source.h"

namespace tarvelin::curation {

struct DiffOptions {
    double metres = kDefaultSameCameraMetres;
    TypeMap types;
};

enum class Change : std::uint8_t { kAdded, kRemoved, kModified };

// What a modified point changed besides its place, as bits.
enum ChangedField : std::uint8_t {
    kSpeedChanged = 1,          // the speed's value
    kDirectionTypeChanged = 2,  // the kind: all round, both ways, one way
    kHeadingChanged = 4,        // the heading's value, unless the new point is all round
};

// A pair is moved from this distance on.
inline constexpr double kMovedMetres = 1;

struct DiffRow {
    Change change;
    std::uint8_t changed = 0;  // ChangedField bits
    std::uint32_t oldIndex = 0;
    std::uint32_t newIndex = 0;
    double metres = 0;  // between the pair's points
};

struct DiffSummary {
    std::uint64_t added = 0;
    std::uint64_t removed = 0;
    std::uint64_t modified = 0;
    std::uint64_t moved = 0;
    std::uint64_t unchanged = 0;

    bool Differs() const { return added + removed + modified > 0; }
};

struct DiffResult {
    CameraList points;  // the old list's, then the new one's
    // The added and modified points in the new list's order, then the removed ones in the old's.
    std::vector<DiffRow> rows;
    DiffSummary summary;
};

// Pairs the old and the new points that are the same camera, closest pairs first (of equally
// close ones, by the old point's line, then the new one's), each point in at most one pair.
// An old point left alone is removed, a new one added; a pair is modified when its points are
// kMovedMetres or more apart or a ChangedField differs. A failure names the file and the reason.
Status Diff(const PointInput& oldPoints, const PointInput& newPoints, const DiffOptions& options,
            DiffResult& result);

// "12 added, 3 removed, 5 modified (2 moved), 980 unchanged"
std::string SummaryText(const DiffSummary& summary);

// The columns before a row's seven fields, and the texts of one row in them.
inline constexpr std::array<const char*, 5> kDiffColumns = {"change", "old_line", "new_line",
                                                            "moved_m", "changed"};
std::array<std::string, 5> RowTexts(const DiffResult& result, const DiffRow& row);

// Gives each row with the seven fields of its point (the new one's, the old one's for a removed
// point) as the jobs read them, before --map-types, to `put`, which appends what it makes of it
// to the text it is given; `write` gets the texts in the order of the rows, a block at a time.
// The old list is read for the removed points while the new one is read for the others, so
// `put` is called from two threads at once, each with a text of its own.
Status ForEachRow(const PointInput& oldPoints, const PointInput& newPoints,
                  const DiffResult& result,
                  const std::function<void(const DiffRow&, const FieldViews&, std::string&)>& put,
                  const std::function<void(std::string_view)>& write);

}  // namespace tarvelin::curation

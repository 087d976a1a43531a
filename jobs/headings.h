#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "point_list.h"

namespace tarvelin {

// One row of the staging table. Every value is the slot's text as it stood in the point list;
// only Angle may be produced by ExpandHeadings.
struct StagingRow {
    std::string Id;
    std::string Latit;
    std::string Lonit;
    std::string Speet;
    std::string Angle;
    std::string Type;

    bool operator==(const StagingRow&) const = default;
};

// Mode "0": the nine compass headings; mode "2": the heading and its opposite; any other mode:
// the heading alone. Modes are compared exactly, without trimming.
std::vector<std::string> ExpandHeadings(std::string_view mode, std::string_view angle);

// One row per heading of the point, in ExpandHeadings' order.
std::vector<StagingRow> MakeRows(const FieldSlots& slots);
// The same into `rows`, reusing the room it already has: the import makes rows for every line.
void MakeRows(const FieldSlots& slots, std::vector<StagingRow>& rows);

}  // namespace tarvelin

#include "jobs/headings.h"

#include <cstdint>

#include "jobs/decimal_value.h"

namespace tarvelin {

namespace {

std::string OppositeHeading(std::string_view angle) {
    // 32-bit arithmetic that wraps, as the device tools this mirrors compute it.
    auto opposite = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(Trunc(DecimalValue(angle))) + 180u);
    if (opposite > 359) {
        opposite -= 360;
    }
    return std::to_string(opposite);
}

}  // namespace

std::vector<std::string> ExpandHeadings(std::string_view mode, std::string_view angle) {
    if (mode == "0") {
        // The compass ends at 359, not at 360 or a second 0.
        return {"0", "45", "90", "135", "180", "225", "270", "315", "359"};
    }
    if (mode == "2") {
        return {std::string(angle), OppositeHeading(angle)};
    }
    return {std::string(angle)};
}

std::vector<StagingRow> MakeRows(const FieldSlots& slots) {
    std::vector<StagingRow> rows;
    for (auto& heading : ExpandHeadings(slots[kMode], slots[kAngle])) {
        rows.push_back({slots[kId], slots[kLatit], slots[kLonit], slots[kSpeet], std::move(heading),
                        slots[kType]});
    }
    return rows;
}

}  // namespace tarvelin

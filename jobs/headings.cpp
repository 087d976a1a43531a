/*
 * Turns one point into staging rows, one for each heading its mode asks for. EachHeading() alone
 * decides on the headings and their order, and both ExpandHeadings() and MakeRows() draw on it, so
 * the two agree. The angle is read as a number only to compute an opposite.
 */
#include "jobs/headings.h"

#include <array>
#include <cstdint>

#include "jobs/decimal_value.h"

namespace tarvelin {

namespace {

// The compass ends at 359, not at 360 or a second 0.
constexpr std::array<std::string_view, 9> kCompass = {"0",   "45",  "90",  "135", "180",
                                                      "225", "270", "315", "359"};

// "90" gives "270"; "270" gives 450, which comes back to "90"; "179.9" is first cut to 179 and
// gives "359".
std::string OppositeHeading(std::string_view angle) {
    // 32-bit arithmetic that wraps, as the device tools this mirrors compute it.
    auto opposite =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(Trunc(DecimalValue(angle))) + 180u);
    if (opposite > 359) {
        opposite -= 360;
    }
    return std::to_string(opposite);
}

// Hands each heading of the point to `put`, in order.
template <typename Put>
void EachHeading(std::string_view mode, std::string_view angle, Put put) {
    if (mode == "0") {
        for (const std::string_view heading : kCompass) {
            put(heading);
        }
        return;
    }
    // The point's own heading keeps its text: "090" stays "090", while its opposite is written
    // "270".
    put(angle);
    if (mode == "2") {
        // This string lives only until the call returns, so `put` has to copy what it keeps.
        put(OppositeHeading(angle));
    }
}

}  // namespace

std::vector<std::string> ExpandHeadings(std::string_view mode, std::string_view angle) {
    std::vector<std::string> headings;
    EachHeading(mode, angle, [&](std::string_view heading) { headings.emplace_back(heading); });
    return headings;
}

std::vector<StagingRow> MakeRows(const FieldSlots& slots) {
    std::vector<StagingRow> rows;
    MakeRows(slots, rows);
    return rows;
}

void MakeRows(const FieldSlots& slots, std::vector<StagingRow>& rows) {
    std::size_t count = 0;
    EachHeading(slots[kMode], slots[kAngle], [&](std::string_view heading) {
        // Rows from an earlier call are overwritten in place, which lets their strings reuse their
        // memory; the vector grows only when it has too few.
        if (rows.size() == count) {
            rows.emplace_back();
        }
        StagingRow& row = rows[count++];
        row.Id = slots[kId];
        row.Latit = slots[kLatit];
        row.Lonit = slots[kLonit];
        row.Speet = slots[kSpeet];
        row.Angle = heading;
        row.Type = slots[kType];
    });
    // Drops what an earlier point left over: nine rows followed by a point of mode "2" shrink to
    // two.
    rows.resize(count);
}

}  // namespace tarvelin

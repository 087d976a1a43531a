/*
 * One table ties each column of an imported point list to its slot, the source field names that
 * may fill it and its default. Defaults() turns per-column tallies into phrases by that table.
 */
#include "geodata/field_roles.h"

#include "core/number_text.h"

namespace tarvelin::geodata {

const std::array<FieldRole, kPointFieldCount>& Roles() {
    static const std::array<FieldRole, kPointFieldCount> roles = {{
        {kId, {"IDX", "ID", "NAME"}, "", "id by feature number"},
        {kType, {"TYPE"}, "1", "type 1"},
        {kSpeet, {"SPEED", "MAXSPEED"}, "0", "speed 0"},
        {kMode, {"DIRTYPE", "DIR_TYPE"}, "0", "direction type 0"},
        {kAngle, {"DIRECTION", "HEADING", "ANGLE"}, "0", "direction 0"},
    }};
    return roles;
}

std::vector<std::string> Defaults(const DefaultCounts& counts, std::uint64_t points) {
    std::vector<std::string> defaults;
    for (std::size_t role = 0; role < kPointFieldCount; ++role) {
        if (counts[role] > 0) {
            defaults.emplace_back(Roles()[role].defaultDescription);
            // Only a partial default gets numbers: with 3 of 10 points it adds both counts after
            // "type 1", with 10 of 10 the phrase stands alone.
            if (counts[role] < points) {
                defaults.back() +=
                    " (" + DecimalText(counts[role]) + " of " + CountText(points, "point") + ")";
            }
        }
    }
    return defaults;
}

}  // namespace tarvelin::geodata

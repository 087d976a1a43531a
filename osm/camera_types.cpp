/*
 * Maps a camera's kind to its point type, starting from built-in defaults that a KIND=N list can
 * change. WithChanges() works on a fresh table and returns it only when each entry is good, so a
 * faulty list yields no half-changed table. TypeOf() falls back to the entry for other kinds.
 */
#include "osm/camera_types.h"

#include <charconv>

#include "core/quoted_text.h"

namespace tarvelin::osm {

// The kOtherKinds entry must stay: TypeOf() dereferences its lookup without a check.
CameraTypes::CameraTypes()
    : types_{{"maxspeed", 1},    {"traffic_signals", 2}, {"average_speed", 3},
             {"mindistance", 4}, {"check", 5},           {std::string(kOtherKinds), 6}} {}

Result<CameraTypes> CameraTypes::WithChanges(std::string_view changes) {
    CameraTypes table;
    if (changes.empty()) {
        return table;
    }
    for (;;) {
        const std::size_t comma = changes.find(',');
        const std::string_view entry = changes.substr(0, comma);
        const std::size_t equals = entry.find('=');
        int type = -1;
        if (equals != std::string_view::npos && equals > 0) {
            const std::string_view number = entry.substr(equals + 1);
            // Both checks are needed: "5x" parses as 5 but stops before the end. A number too
            // large for int is reported as an error.
            const auto [end, error] =
                std::from_chars(number.data(), number.data() + number.size(), type);
            if (error != std::errc() || end != number.data() + number.size()) {
                type = -1;
            }
        }
        if (type < 0 || type > 255) {
            return Status::Usage("--map-types: " + QuotedText(entry) +
                                 " is not KIND=N with N from 0 to 255");
        }
        // Adds a new kind or replaces a number, so the last of two entries for one kind holds, and
        // "others=9" changes the fallback.
        table.types_[std::string(entry.substr(0, equals))] = type;
        if (comma == std::string_view::npos) {
            break;
        }
        // A comma at the end leaves an empty entry, which the next round rejects.
        changes.remove_prefix(comma + 1);
    }
    return table;
}

int CameraTypes::TypeOf(std::string_view kind) const {
    const auto found = types_.find(kind);
    return found != types_.end() ? found->second : types_.find(kOtherKinds)->second;
}

}  // namespace tarvelin::osm

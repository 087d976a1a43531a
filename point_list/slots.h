#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tarvelin {

// The seven slots of a point line, in the order of its fields. Longitude comes before latitude.
enum Slot : std::size_t { kId, kLonit, kLatit, kType, kSpeet, kMode, kAngle };
inline constexpr std::size_t kSlotCount = 7;

// Id, longitude, latitude, type, speed, direction mode, heading. Kept across the lines of one
// job run: a line overwrites only the slots it fills.
using FieldSlots = std::array<std::string, kSlotCount>;
// The same slots as views, as a source hands them out.
using FieldViews = std::array<std::string_view, kSlotCount>;

// Every name a slot goes by. GIS files call the heading the direction, as their fields do, so
// an import's and an export's texts name it so.
struct SlotNames {
    Slot slot;
    std::string_view name;     // as users know the field, in the check's findings: "heading"
    std::string_view gisName;  // in the texts of an import and an export: "direction"
    std::string_view label;    // before the slot's text where a point is described: "ANGLE"
    std::string_view header;   // in the header line an import writes: "Direction"
    // The text field an export writes the slot's text in, as the list holds it: "direction". The
    // coordinates' texts stand beside the geometry; an import takes them where the geometry
    // still lies where they say. Each fits a DBF (at most 10 characters), is no GPX element of
    // its own, and is a literal, so that data() is a C string.
    std::string_view field;
};

inline constexpr std::array<SlotNames, kSlotCount> kSlots = {{
    {kId, "id", "id", "IDX", "IDX", "idx"},
    {kLonit, "longitude", "longitude", "LON", "X", "lon_text"},
    {kLatit, "latitude", "latitude", "LAT", "Y", "lat_text"},
    {kType, "type", "type", "TYPE", "TYPE", "type"},
    {kSpeet, "speed", "speed", "SPEED", "SPEED", "speed"},
    {kMode, "direction type", "direction type", "DIR", "DirType", "dirtype"},
    {kAngle, "heading", "direction", "ANGLE", "Direction", "direction"},
}};

namespace detail {
constexpr bool InSlotOrder() {
    for (std::size_t slot = 0; slot < kSlots.size(); ++slot) {
        if (kSlots[slot].slot != slot) {
            return false;
        }
    }
    return true;
}
}  // namespace detail
static_assert(detail::InSlotOrder(), "kSlots is indexed by slot");

// The header line an import writes, without its line end: "IDX,X,Y,TYPE,SPEED,DirType,Direction".
const std::string& HeaderLine();

}  // namespace tarvelin

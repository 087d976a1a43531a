#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geodata/point_import.h"
#include "point_list/slots.h"

namespace tarvelin::geodata {

// What an import fills each column of a point list with, in the order of PointField.
struct FieldRole {
    Slot slot;                            // the list's slot it fills
    std::vector<std::string_view> names;  // looked up in this order
    std::string_view defaultText;         // empty: the feature's number
    std::string_view defaultDescription;
};

const std::array<FieldRole, kPointFieldCount>& Roles();

// How often each column took its default, over all layers read.
using DefaultCounts = std::array<std::uint64_t, kPointFieldCount>;

// "type 1" for each column that took its default, with how often when not always.
std::vector<std::string> Defaults(const DefaultCounts& counts, std::uint64_t points);

}  // namespace tarvelin::geodata

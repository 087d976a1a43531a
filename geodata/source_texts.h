#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelin::geodata {

// How the import's messages name what it found in a source.

// "Feature 3 of layer "waypoints"": features are counted from 1 in their layer's order.
std::string FeatureName(std::uint64_t number, std::string_view layer);

// A value of the source between double quotes: at most 40 bytes of it, cut at a character, and
// control bytes as '?', so that no file can move the cursor or flood the report.
std::string QuotedExample(std::string_view text);

}  // namespace tarvelin::geodata

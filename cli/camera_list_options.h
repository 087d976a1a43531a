#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "core/status.h"
#include "curation/type_map.h"

namespace tarvelin::cli {

// The options the list commands (merge, diff, filter, split) share.

// How the commands read their lists, for their help.
inline constexpr const char* kCameraRuleHelp =
    "Two points are the same camera when they are at most --distance metres apart (great\n"
    "circle, haversine on a sphere of radius 6371008.8 m; default 30), have the same type (as\n"
    "the package encodes it, after --map-types) and directions that agree: one is all round\n"
    "(direction type 0), or a heading one covers lies within 45 degrees (inclusive) of one\n"
    "the other covers; direction type 2 covers its heading and the opposite one, any other\n"
    "its heading alone.";

// --distance M.
void AddDistanceOption(CLI::App& command, double& metres);
// --map-types A=B,...: the text, read by TypeMapOf.
void AddTypeMapOption(CLI::App& command, std::string& text);
// The map --map-types gives, or a usage failure.
Result<curation::TypeMap> TypeMapOf(const std::string& text);

}  // namespace tarvelin::cli

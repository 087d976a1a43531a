#pragma once

#include <filesystem>
#include <string>

#include "core/status.h"

namespace tarvelin::geodata {

// What an export would find at its output: whether the file there is one of the format it
// writes, and that format's driver name ("GeoJSON").
struct ExistingOutput {
    bool sameFormat = false;
    std::string driver;
};

// Asks the driver that would write `out` (as ExportFeatures chooses it) whether the file there
// is its own; nothing else is tried. Fails as CheckExport does when no driver writes `out`.
Result<ExistingOutput> InspectExistingOutput(const std::filesystem::path& out,
                                             const std::string& format);

}  // namespace tarvelin::geodata

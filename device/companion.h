#pragma once

#include <filesystem>
#include <string>

#include "core/status.h"

namespace tarvelin {

inline constexpr const char* kCompanionName = "GpsData16Bit.bin";

// "GpsData16Bit.bin" in the package's own folder, the name devices look for.
std::filesystem::path CompanionPath(const std::filesystem::path& packagePath);

// Success when the package and its companion are two files; otherwise the failure that refuses
// the package path, because writing one would destroy the other.
Status CheckCompanion(const std::filesystem::path& packagePath);

}  // namespace tarvelin

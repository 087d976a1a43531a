#pragma once

#include <filesystem>
#include <optional>

namespace tarvelin {

// Every package of a folder shares the one companion name, so packaging there replaces the
// companion of the package made before. Finds that package: the other file of the folder whose
// header date and record count are those of the companion now at CompanionPath(packagePath).
// Nullopt when there is no companion, when it is the one of the package at `packagePath`, or when
// no other package of the folder fits it.
std::optional<std::filesystem::path> OtherOwnerOfCompanion(
    const std::filesystem::path& packagePath);

}  // namespace tarvelin

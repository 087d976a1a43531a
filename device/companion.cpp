#include "device/companion.h"

#include <system_error>

#include "core/ascii.h"
#include "io/file_io.h"

namespace tarvelin {

std::filesystem::path CompanionPath(const std::filesystem::path& packagePath) {
    return std::filesystem::path(packagePath).replace_filename(kCompanionName);
}

Status CheckCompanion(const std::filesystem::path& packagePath) {
    const std::filesystem::path companion = CompanionPath(packagePath);
    // Case is ignored: on a FAT memory card, the usual way to a device, both names are one
    // file. Links count too, as the writer follows them.
    std::error_code ignored;
    if (!EqualIgnoringAsciiCase(packagePath.filename().string(), kCompanionName) &&
        !std::filesystem::equivalent(packagePath, companion, ignored)) {
        return {};
    }
    return Status::Error(PathError("Cannot create", packagePath,
                                   "the package and its companion \"" + companion.string() +
                                       "\" would be the same file; give the package another name"));
}

}  // namespace tarvelin

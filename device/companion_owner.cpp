/*
 * Finds out whether the companion file in a package's folder belongs to a different package there.
 * Files are matched by header date and record count, the latter worked out from the file's length,
 * so no records are read. Whatever cannot be read as a package has no shape and is passed over
 * without an error.
 */
#include "device/companion_owner.h"

#include <array>
#include <cstdint>
#include <string>
#include <system_error>

#include "core/ascii.h"
#include "device/companion.h"
#include "device/record_layout.h"
#include "io/read_descriptor.h"

namespace tarvelin {

namespace {

// What a package's file says of the package: the header date and the record count.
struct Shape {
    std::string date;
    std::uint64_t records = 0;
    bool operator==(const Shape&) const = default;
};

std::optional<Shape> ShapeOf(const std::filesystem::path& file, bool companion) {
    std::error_code failed;
    // Asked before opening, because opening a FIFO to read can block until something writes to it.
    if (!std::filesystem::is_regular_file(file, failed)) {
        return std::nullopt;
    }
    ReadDescriptor in;
    if (!in.Open(file)) {
        return std::nullopt;
    }
    const auto length = static_cast<std::uint64_t>(in.Info().st_size);
    const std::optional<std::uint64_t> records =
        companion ? RecordsOfCompanionLength(length) : RecordsOfMainLength(length);
    std::array<std::uint8_t, kHeaderSize> header{};
    const Result<std::size_t> read = in.ReadUpTo(header.data(), header.size());
    if (!read || *read != header.size() || !records || CheckHeader(header)) {
        return std::nullopt;
    }
    return Shape{std::string(header.begin(), header.begin() + kDateDigits), *records};
}

}  // namespace

std::optional<std::filesystem::path> OtherOwnerOfCompanion(
    const std::filesystem::path& packagePath) {
    const std::filesystem::path companion = CompanionPath(packagePath);
    const std::optional<Shape> held = ShapeOf(companion, true);
    // From here on `held` has a value, so a file without a shape never equals it, neither the
    // package here nor a file in the loop.
    if (!held || ShapeOf(packagePath, false) == held) {
        return std::nullopt;
    }
    std::error_code failed;
    const std::filesystem::path folder =
        companion.parent_path().empty() ? "." : companion.parent_path();
    // A folder that cannot be read, at the start or midway, ends the search as if nothing more
    // were there.
    for (auto entry = std::filesystem::directory_iterator(folder, failed);
         !failed && entry != std::filesystem::directory_iterator(); entry.increment(failed)) {
        const std::filesystem::path& file = entry->path();
        std::error_code different;
        if (EqualIgnoringAsciiCase(file.filename().string(), kCompanionName) ||
            std::filesystem::equivalent(file, packagePath, different)) {
            continue;
        }
        if (ShapeOf(file, false) == held) {
            // For a package path without a folder the search ran in ".", and the name is returned
            // without the "./".
            return companion.parent_path().empty() ? file.filename() : file;
        }
    }
    return std::nullopt;
}

}  // namespace tarvelin

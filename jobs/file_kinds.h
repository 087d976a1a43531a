#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/status.h"

namespace tarvelin {

class PointInput;

// What a file holds, as far as its start tells: so that a slip of the argument order does not
// read a package as a point list, nor write an Earth file over the point list it came from.
enum class FileKind : std::uint8_t {
    kNothing,    // no file, an empty one, or no regular file (a stream is never read ahead)
    kCompanion,  // a package header, in a file of the companion's name
    kPackage,    // a package header
    kEarthFile,  // a first line Id-Lonit-Speed-Mode-Angle(Latit,Type) and CR LF
    kPicture,    // a PNG, SVG or PDF
    kWebPage,    // an HTML document
    kPointList,  // text that is none of the above
    kOther,      // none of the above, and not text
};

// Reads the start of `path` (at most 64 KiB); a file that cannot be read is kNothing, and the
// job that opens it says why.
FileKind KindOfFile(const std::filesystem::path& path);

// "a data package", "an Earth file", ...
std::string_view FileKindName(FileKind kind);

// Fails, naming the file and what it is, when a point list was asked for and `points` is a
// package or its companion: the jobs would read its bytes as lines of garbage.
Status CheckPointListInput(const PointInput& points);

}  // namespace tarvelin

#include "jobs/file_kinds.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <system_error>

#include "core/ascii.h"
#include "core/quoted_text.h"
#include "device/companion.h"
#include "device/record_layout.h"
#include "io/output_place.h"
#include "io/read_descriptor.h"
#include "point_list/point_source.h"

namespace tarvelin {

namespace {

constexpr std::size_t kStartBytes = 64 * 1024;

struct FileStart {
    std::string_view bytes;
    std::filesystem::path path;
};

bool HasPackageHeader(const FileStart& start) {
    if (start.bytes.size() < kHeaderSize) {
        return false;
    }
    std::array<std::uint8_t, kHeaderSize> header{};
    std::copy_n(start.bytes.begin(), kHeaderSize, header.begin());
    return !CheckHeader(header);
}

bool IsCompanion(const FileStart& start) {
    return HasPackageHeader(start) &&
           EqualIgnoringAsciiCase(start.path.filename().string(), kCompanionName);
}

// At least four '-' before the last '(', and a ',' after it: the shape EarthLine gives a line,
// whatever its fields hold.
bool IsEarthFile(const FileStart& start) {
    const std::size_t end = start.bytes.find(")\r\n");
    if (end == std::string_view::npos || start.bytes.find('\n') != end + 2) {
        return false;
    }
    const std::string_view line = start.bytes.substr(0, end);
    const std::size_t open = line.rfind('(');
    return open != std::string_view::npos && line.find(',', open) != std::string_view::npos &&
           std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(open), '-') >= 4;
}

bool IsPicture(const FileStart& start) {
    const std::string_view bytes = start.bytes;
    const std::string_view head = bytes.substr(0, 1024);
    return bytes.starts_with("\x89PNG\r\n\x1a\n") || bytes.starts_with("%PDF-") ||
           bytes.starts_with("<svg") ||
           (bytes.starts_with("<?xml") && head.find("<svg") != std::string_view::npos);
}

bool IsWebPage(const FileStart& start) {
    const auto startsWith = [&start](std::string_view prefix) {
        return EqualIgnoringAsciiCase(start.bytes.substr(0, prefix.size()), prefix);
    };
    return startsWith("<!doctype html") || startsWith("<html");
}

bool IsText(const FileStart& start) { return start.bytes.find('\0') == std::string_view::npos; }

struct KindRule {
    FileKind kind;
    std::string_view name;
    bool (*recognises)(const FileStart&);  // null: what no rule before it recognised
};

// In the order they are tried: a companion is a package header under its fixed name, and a
// point list is what is left of text. The search ends at kOther; kNothing is here for its name.
constexpr std::array<KindRule, 8> kKinds = {{
    {FileKind::kCompanion, "the companion file of a data package", IsCompanion},
    {FileKind::kPackage, "a data package", HasPackageHeader},
    {FileKind::kEarthFile, "an Earth file", IsEarthFile},
    {FileKind::kPicture, "a picture", IsPicture},
    {FileKind::kWebPage, "a web page", IsWebPage},
    {FileKind::kPointList, "a point list", IsText},
    {FileKind::kOther, "a file of another kind (not text)", nullptr},
    {FileKind::kNothing, "nothing", nullptr},
}};

}  // namespace

FileKind KindOfFile(const std::filesystem::path& path) {
    // `-` would open standard input, which the job reads next, and opening a FIFO waits for its
    // writer: only a regular file is opened at all.
    std::error_code ignored;
    if (path == kStandardStreamName || !std::filesystem::is_regular_file(path, ignored)) {
        return FileKind::kNothing;
    }
    ReadDescriptor file;
    if (!file.Open(path) || !S_ISREG(file.Info().st_mode) || file.Info().st_size == 0) {
        return FileKind::kNothing;
    }
    std::string bytes(kStartBytes, '\0');
    const Result<std::size_t> got = file.ReadUpTo(bytes.data(), bytes.size());
    if (!got) {
        return FileKind::kNothing;
    }
    bytes.resize(*got);
    const FileStart start{bytes, path};
    for (const KindRule& rule : kKinds) {
        if (rule.recognises == nullptr || rule.recognises(start)) {
            return rule.kind;
        }
    }
    return FileKind::kOther;
}

std::string_view FileKindName(FileKind kind) {
    const auto* rule =
        std::find_if(kKinds.begin(), kKinds.end(),
                     [kind](const KindRule& candidate) { return candidate.kind == kind; });
    return rule->name;
}

Status CheckPointListInput(const PointInput& points) {
    if (points.IsCopy()) {
        return {};
    }
    const FileKind kind = KindOfFile(points.Path());
    if (kind != FileKind::kPackage && kind != FileKind::kCompanion) {
        return {};
    }
    return Status::Error(QuotedText(points.Path().string(), ForeignBytes::kEscaped) + " is " +
                         std::string(FileKindName(kind)) + ", not a point list");
}

}  // namespace tarvelin

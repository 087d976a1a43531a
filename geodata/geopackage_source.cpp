#include "geodata/geopackage_source.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "io/file_io.h"

namespace tarvelin::geodata {

namespace fs = std::filesystem;

namespace {

// The SQLite header's write and read versions, at offsets 18 and 19: 2 for WAL mode.
constexpr std::size_t kVersionsOffset = 18;
constexpr char kWalVersion = 2;

// Whether the header of the SQLite file `path` says WAL mode; a failure when it cannot be read.
Result<bool> InWalMode(const fs::path& path, const fs::path& shown) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return FileFailure("Cannot open", shown, errno);
    }
    std::array<char, 2> versions{};
    const ssize_t got = ::pread(fd, versions.data(), versions.size(), kVersionsOffset);
    const int errnum = got < 0 ? errno : 0;
    ::close(fd);
    if (errnum != 0) {
        return FileFailure("Cannot read", shown, errnum);
    }
    return got == static_cast<ssize_t>(versions.size()) &&
           (versions[0] == kWalVersion || versions[1] == kWalVersion);
}

// Whether a -wal beside the source holds anything: SQLite reads such a log whatever the
// header says.
bool HasPendingLog(const fs::path& log) {
    std::error_code failure;
    const std::uintmax_t size = fs::file_size(log, failure);
    return !failure && size > 0;
}

}  // namespace

GeoPackageView::~GeoPackageView() {
    if (!folder_.empty()) {
        std::error_code ignored;  // a leftover in the temporary folder harms no source
        fs::remove_all(folder_, ignored);
    }
}

Status GeoPackageView::Make(const fs::path& absolute, const fs::path& shown) {
    std::error_code failure;
    fs::path temporary = fs::temp_directory_path(failure);
    if (failure) {
        temporary = "/tmp";
    }
    std::string folder = (temporary / "tarvelin-gpkg-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {  // 0700, a name nobody else holds
        return FileFailure("Cannot make a folder in", temporary, errno);
    }
    folder_ = folder;
    name_ = folder_ / "source.gpkg";
    const fs::path log = absolute.string() + "-wal";
    if (HasPendingLog(log)) {
        fs::copy_file(absolute, name_, failure);
        if (failure) {
            return Status::Error(PathError("Cannot copy", shown, failure.message()));
        }
        fs::copy_file(log, name_.string() + "-wal", failure);
        if (failure) {
            return Status::Error(PathError("Cannot copy", log, failure.message()));
        }
        return {};
    }
    const Result<bool> wal = InWalMode(absolute, shown);
    if (!wal) {
        return wal.Failure();
    }
    fs::create_symlink(absolute, name_, failure);
    if (failure) {
        return Status::Error(PathError("Cannot make a link in", folder_, failure.message()));
    }
    if (*wal) {
        options_.emplace_back("IMMUTABLE=YES");
    }
    return {};
}

}  // namespace tarvelin::geodata

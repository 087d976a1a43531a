/*
 * Keeps an export's files under a temporary stem beside the target and moves them into place as
 * one set. The constructor opens the folder and forms the path to write to; Files finds by stem
 * what was written, and Remove, Empty and Place start from that list. The destructor only closes
 * the folder, so the caller has to end with Place or Remove.
 */
#include "geodata/export_placement.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "geodata/file_formats.h"
#include "io/file_io.h"
#include "io/file_set.h"
#include "io/stale_temporaries.h"

namespace tarvelin::geodata {

namespace {

namespace fs = std::filesystem;

// The names in the folder open as `folder`, without "." and "..".
std::vector<std::string> NamesIn(int folder, std::error_code& failure) {
    std::vector<std::string> names;
    // Opening "." anew gives the listing a read position of its own, so it starts at the first
    // entry, and closedir can close it while `folder` stays open.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (entries == nullptr) {
        // errno is saved before close can change it. When fdopendir fails it has not taken over
        // the descriptor, so that is closed here.
        failure.assign(errno, std::generic_category());
        if (listed >= 0) {
            ::close(listed);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(entries);
    return names;
}

// Removes `name` from the folder open as `folder`: a file or link itself, a folder with all
// it holds. Nothing is followed.
void RemoveAt(int folder, const std::string& name) {
    // Linux answers EISDIR when a plain unlink meets a folder; other errors, such as a name
    // already gone, end the attempt quietly.
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno != EISDIR) {
        return;
    }
    // O_NOFOLLOW makes this fail if a link has taken the folder's place, so the contents of the
    // link's target are not removed.
    const int inner =
        ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) {
        return;
    }
    std::error_code ignored;
    // A folder can be removed only once it is empty, so its entries go first, each relative to
    // `inner`.
    for (const std::string& entry : NamesIn(inner, ignored)) {
        RemoveAt(inner, entry);
    }
    ::close(inner);
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

// Members are initialised in the order the struct declares them: `path` needs `folder` and `stem`,
// and `folderFd` needs `folder`, so that order must stay.
TemporaryDataset::TemporaryDataset(const fs::path& out)
    : folder(FolderOf(out)),
      stem(TemporaryStem(out.stem().string(), ::getpid())),
      path(folder / (stem + out.extension().string())),
      folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

TemporaryDataset::~TemporaryDataset() {
    if (folderFd >= 0) {
        ::close(folderFd);
    }
}

std::vector<fs::path> TemporaryDataset::Files(std::error_code& failure) const {
    std::vector<fs::path> files;
    if (folderFd < 0) {
        // Reported as an error so that a folder that could not be opened is not mistaken for one
        // without files.
        failure.assign(EBADF, std::generic_category());
        return files;
    }
    for (const std::string& name : NamesIn(folderFd, failure)) {
        // The stem must be the whole name or be followed by a dot: for the stem "x", "x" and
        // "x.shp" belong to the dataset, "xy.shp" does not.
        if (name.starts_with(stem) && (name.size() == stem.size() || name[stem.size()] == '.')) {
            files.push_back(folder / name);
        }
    }
    return files;
}

void TemporaryDataset::Remove() const {
    std::error_code ignored;
    for (const fs::path& file : Files(ignored)) {
        RemoveAt(folderFd, file.filename().string());
    }
}

bool TemporaryDataset::Empty() const {
    std::error_code failure;
    for (const fs::path& file : Files(failure)) {
        // The status is that of a link itself, so a link or a folder counts as content. Without
        // any files the loop does not run, and the answer is true unless the listing failed.
        if (!fs::is_regular_file(fs::symlink_status(file, failure)) ||
            fs::file_size(file, failure) != 0) {
            return false;
        }
    }
    return !failure;
}

// Synced first, as every output is, so that a crash after the rename cannot leave a target
// whose data never reached the disk.
Status TemporaryDataset::Place(const fs::path& out, bool shapefile) const {
    std::error_code failure;
    const std::vector<fs::path> files = Files(failure);
    if (failure || files.empty()) {
        Remove();
        return Status::Error(PathError("Cannot find what GDAL wrote for", out,
                                       failure ? failure.message() : "no file"));
    }
    FileSet set;
    std::vector<std::string> suffixes;
    for (const fs::path& file : files) {
        // Nothing is placed until the loop is done, so a failed sync can still give up with the
        // target's files untouched.
        if (const int errnum = SyncToDisk(file); errnum != 0) {
            Remove();
            return FileFailure("Cannot write", out, errnum);
        }
        // The suffix is what follows the stem: for a target "roads.shp", a temporary ending in
        // ".dbf" becomes "roads.dbf", and one named just `stem` becomes "roads".
        suffixes.push_back(file.filename().string().substr(stem.size()));
        set.Add(file, folder / (out.stem().string() + suffixes.back()));
    }
    // An old sidecar that the new set lacks goes with the set (see the shapefile's format).
    for (const std::string_view sidecar : FormatOfDriver("ESRI Shapefile")->sidecars) {
        const fs::path old = folder / (out.stem().string() + std::string(sidecar));
        // An old .prj left beside a new .shp would be read as part of it. The link's own status is
        // asked for, so even a dangling link is dropped.
        if (shapefile && std::ranges::find(suffixes, sidecar) == suffixes.end() &&
            fs::exists(fs::symlink_status(old, failure))) {
            set.Drop(old);
        }
    }
    Status placed = set.Place();
    if (!placed && !set.Recorded()) {
        Remove();
    }
    return placed;
}

}  // namespace tarvelin::geodata

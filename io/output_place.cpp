#include "io/output_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "io/file_io.h"
#include "io/stale_temporaries.h"

namespace tarvelin {

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

// The kernel's protected_symlinks rule for a link in `folder`.
bool MayFollow(const struct stat& link, const struct stat& folder) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

std::string Refusal(const std::filesystem::path& given, const std::string& reason) {
    return "Cannot write \"" + given.string() + "\": " + reason;
}

// The name at the end of the chain of links that starts at `given`.
bool FollowLinks(const std::filesystem::path& given, std::filesystem::path& path,
                 std::string& error) {
    path = given;
    for (int links = 0;; ++links) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return true;  // what is not there yet is made by the writer
        }
        if (links == kMaxLinks) {
            error = FileError("Cannot write", given, ELOOP);
            return false;
        }
        const std::filesystem::path folder = FolderOf(path);
        struct stat folderInfo {};
        if (::stat(folder.c_str(), &folderInfo) != 0) {
            error = FileError("Cannot write", given, errno);
            return false;
        }
        if (!MayFollow(link, folderInfo)) {
            std::string reason = "\"";  // appended: GCC 12 misreads "..." + string (-Wrestrict)
            reason += path.string();
            reason += "\" is a link of another user in the shared folder \"";
            reason += folder.string();
            reason += "\", which the system does not follow";
            error = Refusal(given, reason);
            return false;
        }
        std::error_code failure;
        const std::filesystem::path next = std::filesystem::read_symlink(path, failure);
        if (failure) {
            error = FileError("Cannot write", given, failure.value());
            return false;
        }
        path = next.is_absolute() ? next : (folder / next).lexically_normal();
    }
}

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (path == kStandardStreamName || ::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace

bool ResolveOutput(const std::filesystem::path& given, OutputPlace& place, std::string& error,
                   bool mayBeFolder) {
    if (given == kStandardStreamName) {
        place = {OutputPlace::Kind::kStandardOutput, "standard output"};
        return true;
    }
    if (given.empty()) {
        error = FileError("Cannot create", given, ENOENT);
        return false;
    }
    if (!FollowLinks(given, place.path, error)) {
        return false;
    }
    struct stat info {};
    if (::stat(place.path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode) && !mayBeFolder) {
            error = FileError("Cannot create", given, EISDIR);
            return false;
        }
        if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
            place.kind = OutputPlace::Kind::kStream;
            return true;
        }
        if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
            error = Refusal(given, "not a regular file, a FIFO or a character device");
            return false;
        }
    }
    place.kind = OutputPlace::Kind::kFile;
    const std::filesystem::path folder = FolderOf(place.path);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = FileError("Cannot create", given, errno);
        return false;
    }
    return true;
}

bool CheckOutputs(const std::vector<std::filesystem::path>& outputs,
                  const std::vector<std::filesystem::path>& inputs, std::string& error,
                  bool mayBeFolder) {
    std::vector<std::pair<FileIdentity, std::filesystem::path>> taken;
    for (const auto& input : inputs) {
        if (const auto identity = IdentityOf(input)) {
            taken.emplace_back(*identity, input);
        }
    }
    for (const auto& output : outputs) {
        OutputPlace place;
        if (!ResolveOutput(output, place, error, mayBeFolder)) {
            return false;
        }
        const auto identity = IdentityOf(output);
        // Devices such as /dev/null may well be named twice.
        if (!identity || place.IsStream()) {
            continue;
        }
        for (const auto& [other, name] : taken) {
            if (other == *identity) {
                error = Refusal(output, "it is the same file as \"" + name.string() +
                                            "\", which this job reads or writes");
                return false;
            }
        }
        taken.emplace_back(*identity, output);
    }
    return true;
}

}  // namespace tarvelin

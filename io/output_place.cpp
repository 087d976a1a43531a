/*
 * Decides where an output will really land before anything is written, and checks that a job's
 * outputs do not collide with its inputs or each other. ResolveOutput() walks the chain of links
 * with FollowLinks(), which asks MayFollow() at each link, then sorts what lies at the end into a
 * stream or a replaceable file. CheckOutputs() does that for each output and then compares the
 * device and inode pairs from IdentityOf(). Nothing is created or opened here, and no state is
 * kept between calls.
 */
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
    // Both bits are needed: mode 1777 is shared, while in a 0777 or 1755 folder a link is followed
    // whoever owns it. In a 1777 folder of uid 0, a process running as 1001 may follow links of
    // 1001 and of 0, but not of 1000.
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

Status Refusal(const std::filesystem::path& given, const std::string& reason) {
    return Status::Error(PathError("Cannot write", given, reason));
}

// The name at the end of the chain of links that starts at `given`.
Status FollowLinks(const std::filesystem::path& given, std::filesystem::path& path) {
    path = given;
    for (int links = 0;; ++links) {
        struct stat link {};
        // lstat() looks at the last name itself, while links among the parent folders are still
        // resolved by the kernel. A failure ends the walk, so a link to a missing file yields that
        // missing name, which ResolveOutput() then judges by its folder.
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            return {};  // what is not there yet is made by the writer
        }
        // Reached when the path is still a link after 40 have been followed, so a loop such as a
        // -> b -> a ends with ELOOP instead of running forever.
        if (links == kMaxLinks) {
            return FileFailure("Cannot write", given, ELOOP);
        }
        const std::filesystem::path folder = FolderOf(path);
        struct stat folderInfo {};
        if (::stat(folder.c_str(), &folderInfo) != 0) {
            return FileFailure("Cannot write", given, errno);
        }
        if (!MayFollow(link, folderInfo)) {
            std::string reason = "\"";  // appended: GCC 12 misreads "..." + string (-Wrestrict)
            reason += path.string();
            reason += "\" is a link of another user in the shared folder \"";
            reason += folder.string();
            reason += "\", which the system does not follow";
            return Refusal(given, reason);
        }
        std::error_code failure;
        const std::filesystem::path next = std::filesystem::read_symlink(path, failure);
        if (failure) {
            return FileFailure("Cannot write", given, failure.value());
        }
        // A relative link target counts from the link's folder, not from the working directory:
        // /data/latest holding run7.bin becomes /data/run7.bin.
        path = next.is_absolute() ? next : (folder / next).lexically_normal();
    }
}

// Inode numbers repeat across file systems, so the device is needed to tell two files apart.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    struct stat info {};
    // stat() follows links, so a link and its target, or two hard links, give the same identity.
    // What cannot be statted has none to compare.
    if (path == kStandardStreamName || ::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace

Status ResolveOutput(const std::filesystem::path& given, OutputPlace& place, bool mayBeFolder) {
    if (given == kStandardStreamName) {
        place = {OutputPlace::Kind::kStandardOutput, "standard output"};
        return {};
    }
    if (given.empty()) {
        return FileFailure("Cannot create", given, ENOENT);
    }
    // The walk writes place.path even when it is then refused, so the place means something only
    // after a success.
    if (Status followed = FollowLinks(given, place.path); !followed) {
        return followed;
    }
    struct stat info {};
    if (::stat(place.path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode) && !mayBeFolder) {
            return FileFailure("Cannot create", given, EISDIR);
        }
        // Returns before the folder check below, because a stream is written in place: /dev/null
        // needs no write permission on /dev.
        if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
            place.kind = OutputPlace::Kind::kStream;
            return {};
        }
        if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
            return Refusal(given, "not a regular file, a FIFO or a character device");
        }
    }
    place.kind = OutputPlace::Kind::kFile;
    const std::filesystem::path folder = FolderOf(place.path);
    // Making a temporary file and renaming it change the folder, not the old file, so a read-only
    // target in a writable folder passes.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return FileFailure("Cannot create", given, errno);
    }
    return {};
}

Status CheckOutputs(const std::vector<std::filesystem::path>& outputs,
                    const std::vector<std::filesystem::path>& inputs, bool mayBeFolder) {
    // Inputs go in first, so an output is compared with them and with the outputs recorded before
    // it. Inputs are not compared with one another, so naming one twice is accepted.
    std::vector<std::pair<FileIdentity, std::filesystem::path>> taken;
    for (const auto& input : inputs) {
        if (const auto identity = IdentityOf(input)) {
            taken.emplace_back(*identity, input);
        }
    }
    for (const auto& output : outputs) {
        OutputPlace place;
        if (Status resolved = ResolveOutput(output, place, mayBeFolder); !resolved) {
            return resolved;
        }
        const auto identity = IdentityOf(output);
        // Devices such as /dev/null may well be named twice.
        if (!identity || place.IsStream()) {
            continue;
        }
        for (const auto& [other, name] : taken) {
            if (other == *identity) {
                return Refusal(output, "it is the same file as \"" + name.string() +
                                           "\", which this job reads or writes");
            }
        }
        taken.emplace_back(*identity, output);
    }
    return {};
}

}  // namespace tarvelin

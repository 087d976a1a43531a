#include "io/commit_key.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "io/file_io.h"
#include "io/stale_temporaries.h"

namespace tarvelin {

namespace {

namespace fs = std::filesystem;

constexpr const char* kKeyName = "commit-key";
constexpr std::size_t kKeySize = 32;

// The folder and the parents it lacks, each private to the user as the base-directory rules
// ask, and each new name synced: a key lost in a power cut would leave a record made with it
// that nothing could complete. 0 when the folder stands, else the errno of the step that failed.
int MakeFolders(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) {
        return SyncFolder(FolderOf(folder));
    }
    if (errno == EEXIST) {
        return 0;
    }
    if (errno != ENOENT || folder.parent_path() == folder) {
        return errno;
    }
    if (const int errnum = MakeFolders(folder.parent_path()); errnum != 0) {
        return errnum;
    }
    if (::mkdir(folder.c_str(), 0700) == 0) {
        return SyncFolder(FolderOf(folder));
    }
    return errno == EEXIST ? 0 : errno;
}

Status Refusal(const fs::path& path, const char* reason) {
    return Status::Error(PathError("Cannot use the commit key", path, reason));
}

// The key in the folder open as `folder`, or ENOENT's failure when there is none yet.
Result<std::string> ReadKey(int folder, const fs::path& path, int& errnum) {
    errnum = 0;
    const int fd = ::openat(folder, kKeyName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        errnum = errno;
        return FileFailure("Cannot read", path, errnum);
    }
    struct stat info {};
    std::string key;
    errnum = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (errnum == 0 && S_ISREG(info.st_mode)) {
        errnum = ReadAll(fd, key, kKeySize);
    }
    ::close(fd);
    if (errnum != 0) {
        return FileFailure("Cannot read", path, errnum);
    }
    // Anyone who could change the key could forge a record.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0600) {
        return Refusal(path, "it is not a regular file of this user's with mode 0600");
    }
    if (key.size() != kKeySize) {
        return Refusal(path, "it does not hold a key");
    }
    return key;
}

// Writes a new key under a name of its own and links it in place only when whole, so that a
// reader never sees half a key; of two processes making one at once, the first link wins.
int MakeKey(int folder) {
    std::string key(kKeySize, '\0');
    for (std::size_t got = 0; got < key.size();) {
        const ssize_t drawn = ::getrandom(key.data() + got, key.size() - got, 0);
        if (drawn < 0 && errno != EINTR) {
            return errno;
        }
        got += drawn > 0 ? static_cast<std::size_t>(drawn) : 0;
    }
    const std::string draft = TemporaryStem(kKeyName, ::getpid());
    ::unlinkat(folder, draft.c_str(), 0);
    const int fd =
        ::openat(folder, draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno;
    }
    int errnum = ::fchmod(fd, 0600) == 0 ? 0 : errno;  // whatever the umask took away
    if (errnum == 0) {
        errnum = WriteAll(fd, key.data(), key.size());
    }
    if (errnum == 0 && ::fsync(fd) != 0) {
        errnum = errno;
    }
    if (::close(fd) != 0 && errnum == 0) {
        errnum = errno;
    }
    if (errnum == 0 && ::linkat(folder, draft.c_str(), folder, kKeyName, 0) != 0 &&
        errno != EEXIST) {
        errnum = errno;
    }
    ::unlinkat(folder, draft.c_str(), 0);
    if (errnum == 0 && ::fsync(folder) != 0) {
        errnum = errno;
    }
    return errnum;
}

Result<std::string> KeyIn(int folder, const fs::path& folderPath, const fs::path& path) {
    struct stat info {};
    if (::fstat(folder, &info) != 0) {
        return FileFailure("Cannot open", folderPath, errno);
    }
    if (info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
        return Refusal(folderPath, "the folder is another user's or others may write in it");
    }
    int errnum = 0;
    Result<std::string> key = ReadKey(folder, path, errnum);
    if (errnum != ENOENT) {
        return key;
    }
    if ((errnum = MakeKey(folder)) != 0) {
        return FileFailure("Cannot make", path, errnum);
    }
    return ReadKey(folder, path, errnum);
}

}  // namespace

fs::path CommitKeyPath() {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    if (stateHome != nullptr && stateHome[0] == '/') {
        return fs::path(stateHome) / "tarvelin" / kKeyName;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        return {};
    }
    return fs::path(home) / ".local/state/tarvelin" / kKeyName;
}

Result<std::string> CommitKey() {
    const fs::path path = CommitKeyPath();
    if (path.empty()) {
        return Status::Error(
            "Cannot keep the commit key: neither XDG_STATE_HOME nor HOME names a folder");
    }
    const fs::path folderPath = path.parent_path();
    if (const int errnum = MakeFolders(folderPath); errnum != 0) {
        return FileFailure("Cannot make", folderPath, errnum);
    }
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return FileFailure("Cannot open", folderPath, errno);
    }
    Result<std::string> key = KeyIn(folder, folderPath, path);
    ::close(folder);
    return key;
}

}  // namespace tarvelin

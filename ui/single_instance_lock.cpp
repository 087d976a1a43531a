/*
 * Acquire() finds a folder through LockFolder(), opens the lock file there and takes a
 * non-blocking flock on it, keeping the descriptor in fd_ until the destructor closes it. A lock
 * held elsewhere gives false; other failures throw LockError.
 */
#include "ui/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/outlets.h"

namespace tarvelin::ui {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw LockError(what + " " + path.string() + ": " + std::strerror(error));
}

// The fallback folder is shared ground: it must be a real folder of this user's own.
void CheckPrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    // lstat looks at a symbolic link itself, where stat would report on the folder it points to.
    if (lstat(folder.c_str(), &info) != 0) {
        Fail("cannot inspect", folder, errno);
    }
    if (S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode)) {
        throw LockError("refusing " + folder.string() + ": not a folder of its own");
    }
    if (info.st_uid != geteuid()) {
        throw LockError("refusing " + folder.string() + ": owned by another user");
    }
}

}  // namespace

std::filesystem::path LockFolder() {
    // A relative or empty XDG_RUNTIME_DIR is invalid and is treated as unset.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        return runtime;
    }
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) {
        throw LockError("no temporary directory: " + error.message());
    }
    const std::filesystem::path folder =
        temp / (std::string(kApplicationTitle) + "-" + std::to_string(geteuid()));
    // An existing folder is normal from the second start on, so EEXIST passes and the check below
    // decides whether it may be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Fail("cannot create", folder, errno);
    }
    CheckPrivateFolder(folder);
    return folder;
}

bool SingleInstanceLock::Acquire() {
    const std::filesystem::path file = LockFolder() / (std::string(kApplicationTitle) + ".lock");
    // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
    // descriptor and could keep the lock after this process ends.
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail("cannot open", file, errno);
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close() may change errno, so the reason is saved first.
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) {
            return false;
        }
        Fail("cannot lock", file, error);
    }
    fd_ = fd;
    return true;
}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

}  // namespace tarvelin::ui

#include "io/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvelin {

std::string PathError(std::string_view what, const std::filesystem::path& path,
                      std::string_view reason) {
    std::string text(what);
    text += " \"";
    text += path.string();
    text += "\": ";
    text += reason;
    return text;
}

std::string FileError(std::string_view what, const std::filesystem::path& path, int errnum) {
    return PathError(what, path, std::strerror(errnum));
}

int WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        if (wrote >= 0) {
            done += static_cast<std::size_t>(wrote);
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

namespace {

int SyncOne(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    return synced != 0 ? synced : closed;
}

}  // namespace

int SyncFolder(const std::filesystem::path& folder) { return SyncOne(folder); }

int SyncToDisk(const std::filesystem::path& path) {
    std::error_code failure;
    if (std::filesystem::is_directory(path, failure)) {
        for (const auto& entry : std::filesystem::directory_iterator(path, failure)) {
            if (entry.is_regular_file(failure)) {
                if (const int errnum = SyncOne(entry.path()); errnum != 0) {
                    return errnum;
                }
            }
        }
    }
    if (failure) {
        return failure.value();
    }
    return SyncOne(path);
}

}  // namespace tarvelin

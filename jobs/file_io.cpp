/*
 * Words a failed file call with its path and the system's reason, and writes a buffer to a
 * descriptor until all of it is taken or a write fails.
 */
#include "jobs/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvelin {

std::string FileError(std::string_view what, const std::filesystem::path& path, int errnum) {
    std::string text(what);
    text += " \"";
    text += path.string();
    text += "\": ";
    text += std::strerror(errnum);
    return text;
}

int WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        if (wrote >= 0) {
            // A short write of 100 out of 300 bytes moves `done` to 100, and the next call goes on
            // from there.
            done += static_cast<std::size_t>(wrote);
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

}  // namespace tarvelin

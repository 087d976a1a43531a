/*
 * Reads a regular file through a 256 KiB buffer. Open() notes the length and prepares the buffer;
 * Read() copies from the unread span between begin_ and end_ and calls Fill() when that span is
 * empty. The first error stays in error_ and makes later reads fail at once, so a caller can do
 * several reads and check the last one.
 */
#include "jobs/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "jobs/output_file.h"

namespace tarvelin {

namespace {
constexpr std::size_t kBufferSize = 1 << 18;
}

InputFile::~InputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool InputFile::Open(const std::filesystem::path& path) {
    path_ = path;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = FileError("Cannot open", path, errno);
        return false;
    }
    struct stat info {};
    // If this or the next check fails, the descriptor stays in fd_ and the destructor closes it.
    if (::fstat(fd_, &info) != 0) {
        error_ = FileError("Cannot read", path, errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        // Only a regular file has a length to check the layout against.
        error_ = "Cannot read \"" + path.string() + "\": not a regular file";
        return false;
    }
    length_ = static_cast<std::uint64_t>(info.st_size);
    buffer_.resize(kBufferSize);
    return true;
}

bool InputFile::Fill() {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
            return true;
        }
        // The end of the file is an error here, because Read() calls Fill() only while it still
        // needs bytes.
        if (got == 0) {
            error_ =
                "Cannot read \"" + path_.string() + "\": the file got shorter while being read";
            return false;
        }
        if (errno != EINTR) {
            error_ = FileError("Cannot read", path_, errno);
            return false;
        }
    }
}

// On failure `out` may already hold the first part of the data, and offset_ has counted it. With
// an empty buffer, a request for 300000 bytes can take 262144 from one full buffer and the other
// 37856 after a second Fill().
bool InputFile::Read(void* out, std::size_t size) {
    if (!error_.empty()) {
        return false;
    }
    auto* to = static_cast<unsigned char*>(out);
    while (size > 0) {
        if (begin_ == end_ && !Fill()) {
            return false;
        }
        const std::size_t take = std::min(size, end_ - begin_);
        std::memcpy(to, buffer_.data() + begin_, take);
        begin_ += take;
        offset_ += take;
        to += take;
        size -= take;
    }
    return true;
}

}  // namespace tarvelin

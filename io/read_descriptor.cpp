#include "io/read_descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "io/file_io.h"
#include "io/output_place.h"

namespace tarvelin {

ReadDescriptor::~ReadDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool ReadDescriptor::Open(const std::filesystem::path& path, std::string& error,
                          const std::filesystem::path& shownAs) {
    path_ = shownAs.empty() ? path : shownAs;
    // `-`: standard input, read through a descriptor of its own so that closing it is safe.
    const bool standardInput = path == kStandardStreamName;
    if (standardInput) {
        path_ = "standard input";
    }
    fd_ = standardInput ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                        : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error = FileError("Cannot open", path_, errno);
        return false;
    }
    if (::fstat(fd_, &info_) != 0) {
        error = FileError("Cannot read", path_, errno);
        return false;
    }
    return true;
}

bool ReadDescriptor::WaitForInput(std::string& error) {
    // A regular file never keeps a reader waiting.
    if (stop_ == nullptr || S_ISREG(info_.st_mode)) {
        return true;
    }
    pollfd watched[] = {{fd_, POLLIN, 0}, {stop_->Fd(), POLLIN, 0}};
    while (::poll(watched, 2, -1) < 0) {
        if (errno != EINTR) {
            error = FileError("Cannot read", path_, errno);
            return false;
        }
    }
    if (watched[1].revents != 0) {
        error = FileError("Cannot read", path_, ECANCELED);
        return false;
    }
    return true;
}

ssize_t ReadDescriptor::Read(void* into, std::size_t size, std::string& error) {
    if (!WaitForInput(error)) {
        return -1;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, into, size);
        if (got >= 0) {
            return got;
        }
        if (errno != EINTR) {
            error = FileError("Cannot read", path_, errno);
            return -1;
        }
    }
}

}  // namespace tarvelin

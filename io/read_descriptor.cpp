/*
 * Opens an input, records its stat data and reads from it, waiting first where the input can
 * block. Read() calls WaitForInput() before each read, and ReadUpTo() repeats Read() to gather a
 * full block. The wait depends on the file type that Open() stored in info_, so Open() has to come
 * first.
 */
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

Status ReadDescriptor::Open(const std::filesystem::path& path,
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
        return FileFailure("Cannot open", path_, errno);
    }
    if (::fstat(fd_, &info_) != 0) {
        return FileFailure("Cannot read", path_, errno);
    }
    return {};
}

Status ReadDescriptor::WaitForInput() {
    // A regular file never keeps a reader waiting.
    if (stop_ == nullptr || S_ISREG(info_.st_mode)) {
        return {};
    }
    pollfd watched[] = {{fd_, POLLIN, 0}, {stop_->Fd(), POLLIN, 0}};
    while (::poll(watched, 2, -1) < 0) {
        if (errno != EINTR) {
            return FileFailure("Cannot read", path_, errno);
        }
    }
    // A raised stop wins even when input is ready as well. A hang-up or error on the input also
    // ends the poll, and is left for read() to report.
    if (watched[1].revents != 0) {
        return FileFailure("Cannot read", path_, ECANCELED);
    }
    return {};
}

Result<std::size_t> ReadDescriptor::Read(void* into, std::size_t size) {
    if (Status waited = WaitForInput(); !waited) {
        return waited;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, into, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return FileFailure("Cannot read", path_, errno);
        }
    }
}

// A short read is not taken for the end: if a pipe gives 3 of 10 bytes, the next call asks for 7
// at offset 3. A failure returns only the error, without the count gathered so far.
Result<std::size_t> ReadDescriptor::ReadUpTo(void* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const Result<std::size_t> read = Read(static_cast<char*>(into) + got, size - got);
        if (!read) {
            return read;
        }
        if (*read == 0) {
            break;
        }
        got += *read;
    }
    return got;
}

}  // namespace tarvelin

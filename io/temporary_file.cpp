/*
 * Collects writes in a nameless file through writer_ and reads them back by offset. Finish() has
 * to come before ReadAt(), since until then the last bytes may still sit in the buffer.
 */
#include "io/temporary_file.h"

#include <unistd.h>

#include <cerrno>

#include "io/file_io.h"

namespace tarvelin {

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Status TemporaryFile::Open(std::string_view stem) {
    const Result<int> opened = OpenNamelessTemporary(stem, folder_);
    if (!opened) {
        return opened.Failure();
    }
    fd_ = *opened;
    writer_.Attach(fd_);
    return {};
}

Status TemporaryFile::Finish() {
    if (const int errnum = writer_.Flush(); errnum != 0) {
        return FileFailure("Cannot write a temporary file in", folder_, errnum);
    }
    return {};
}

Result<std::size_t> TemporaryFile::ReadAt(void* data, std::size_t size,
                                          std::uint64_t offset) const {
    for (;;) {
        // pread() leaves the descriptor's own position alone, so reads at different offsets do not
        // disturb each other. It may return fewer bytes than asked for.
        const ssize_t got = ::pread(fd_, data, size, static_cast<off_t>(offset));
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return FileFailure("Cannot read a temporary file in", folder_, errno);
        }
    }
}

std::filesystem::path TemporaryFile::ReadPath() const { return DescriptorPath(fd_); }

}  // namespace tarvelin

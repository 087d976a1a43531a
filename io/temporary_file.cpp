/*
 * Collects written bytes in memory and passes them to a nameless file once at least 64 KiB have
 * gathered, with the rest following at Finish(). Open() has to succeed before anything is written,
 * and ReadPath() leads to the complete content only after Finish().
 */
#include "io/temporary_file.h"

#include <unistd.h>

#include "io/file_io.h"

namespace tarvelin {

namespace {
constexpr std::size_t kBufferBytes = 1 << 16;
}  // namespace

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
    return {};
}

void TemporaryFile::Write(std::string_view bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= kBufferBytes) {
        Flush();
    }
}

void TemporaryFile::Flush() {
    if (writeErrno_ == 0 && !buffer_.empty()) {
        writeErrno_ = WriteAll(fd_, buffer_.data(), buffer_.size());
    }
    // Emptied after a failure too, so that a latched error does not let the buffer grow with later
    // writes.
    buffer_.clear();
}

Status TemporaryFile::Finish() {
    Flush();
    if (writeErrno_ != 0) {
        return FileFailure("Cannot write a temporary file in", folder_, writeErrno_);
    }
    return {};
}

std::filesystem::path TemporaryFile::ReadPath() const { return DescriptorPath(fd_); }

}  // namespace tarvelin

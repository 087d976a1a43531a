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

bool TemporaryFile::Open(std::string_view stem, std::string& error) {
    fd_ = OpenNamelessTemporary(stem, folder_, error);
    return fd_ >= 0;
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
    buffer_.clear();
}

bool TemporaryFile::Finish(std::string& error) {
    Flush();
    if (writeErrno_ != 0) {
        error = FileError("Cannot write a temporary file in", folder_, writeErrno_);
        return false;
    }
    return true;
}

// Opening the descriptor's /proc name gives a reader an offset of its own.
std::filesystem::path TemporaryFile::ReadPath() const {
    return "/proc/self/fd/" + std::to_string(fd_);
}

}  // namespace tarvelin

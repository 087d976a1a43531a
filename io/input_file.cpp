/*
 * Streams a regular file through a fixed buffer: Read() copies from it and calls Fill() when it
 * runs empty. An error stays in `status_` and makes each later Read() fail at once.
 */
#include "io/input_file.h"

#include <algorithm>
#include <cstring>

#include "io/file_io.h"

namespace tarvelin {

namespace {
constexpr std::size_t kBufferSize = 1 << 18;
}

Status InputFile::Open(const std::filesystem::path& path) {
    status_ = file_.Open(path);
    if (!status_) {
        return status_;
    }
    const struct stat& info = file_.Info();
    if (!S_ISREG(info.st_mode)) {
        // Only a regular file has a length to check the layout against.
        status_ = Status::Error(PathError("Cannot read", path, "not a regular file"));
        return status_;
    }
    length_ = static_cast<std::uint64_t>(info.st_size);
    buffer_.resize(kBufferSize);
    return {};
}

bool InputFile::Fill() {
    const Result<std::size_t> got = file_.Read(buffer_.data(), buffer_.size());
    if (!got) {
        status_ = got.Failure();
        return false;
    }
    // Fill() runs only while bytes are still wanted, so the end of the file is an error here.
    // Callers must not ask for more than Length() - Offset().
    if (*got == 0) {
        status_ = Status::Error(
            PathError("Cannot read", Path(), "the file got shorter while being read"));
        return false;
    }
    begin_ = 0;
    end_ = *got;
    return true;
}

bool InputFile::Read(void* out, std::size_t size) {
    if (!status_) {
        return false;
    }
    auto* to = static_cast<unsigned char*>(out);
    while (size > 0) {
        if (begin_ == end_ && !Fill()) {
            return false;
        }
        // A request may span several fills: 300000 bytes from a new file take 262144 from a full
        // first buffer and 37856 from the next. If a later fill fails, `out` is partly written and
        // the offset has moved.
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

#include "io/input_file.h"

#include <algorithm>
#include <cstring>

namespace tarvelin {

namespace {
constexpr std::size_t kBufferSize = 1 << 18;
}

bool InputFile::Open(const std::filesystem::path& path) {
    if (!file_.Open(path, error_)) {
        return false;
    }
    const struct stat& info = file_.Info();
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
    const ssize_t got = file_.Read(buffer_.data(), buffer_.size(), error_);
    if (got == 0) {
        error_ = "Cannot read \"" + Path().string() + "\": the file got shorter while being read";
    }
    if (got <= 0) {
        return false;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
}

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

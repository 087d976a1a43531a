#include "cli/standard_output.h"

#include <unistd.h>

#include <cerrno>

#include "jobs/output_file.h"

namespace tarvelin::cli {

namespace {
constexpr std::size_t kFlushSize = 1 << 16;
}

void StandardOutput::Write(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kFlushSize) {
        Flush();
    }
}

void StandardOutput::Flush() {
    std::size_t done = 0;
    while (errnum_ == 0 && done < buffer_.size()) {
        const ssize_t wrote = ::write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
        if (wrote >= 0) {
            done += static_cast<std::size_t>(wrote);
        } else if (errno != EINTR) {
            errnum_ = errno;
        }
    }
    buffer_.clear();
}

bool StandardOutput::Close(std::string& error) {
    Flush();
    if (errnum_ != 0) {
        error = FileError("Cannot write", "standard output", errnum_);
        return false;
    }
    return true;
}

}  // namespace tarvelin::cli

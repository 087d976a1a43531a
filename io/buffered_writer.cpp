/*
 * Takes the writes that the inline Write() does not: large blocks, those that overflow the buffer,
 * and those after a failure, which are ignored.
 */
#include "io/buffered_writer.h"

#include "io/file_io.h"

namespace tarvelin {

void BufferedWriter::Attach(int fd) {
    fd_ = fd;
    buffer_.clear();
    buffer_.reserve(capacity_);
    size_ = 0;
    errnum_ = 0;
}

void BufferedWriter::FlushAndWrite(const void* data, std::size_t size) {
    if (errnum_ != 0) {
        return;
    }
    size_ += size;
    const char* bytes = static_cast<const char*>(data);
    // What was buffered came earlier, so it has to go out before this block.
    Flush();
    // A block larger than the whole buffer goes straight out too, even below kWriteThroughBytes.
    if (size >= kWriteThroughBytes || size > capacity_) {
        WriteOut(bytes, size);
        return;
    }
    buffer_.append(bytes, size);
}

int BufferedWriter::Flush() {
    if (!buffer_.empty()) {
        WriteOut(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    return errnum_;
}

void BufferedWriter::WriteOut(const char* data, std::size_t size) {
    if (errnum_ == 0) {
        errnum_ = WriteAll(fd_, data, size);
    }
}

}  // namespace tarvelin

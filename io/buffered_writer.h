#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelin {

// Gathers small writes to a descriptor into large ones and latches the first failed write:
// later writes do nothing, so a caller checks once, at its end, and no failure can be missed.
// A write of a block at least kWriteThroughBytes long goes to the descriptor as it is, after
// what is buffered, instead of being copied first. The descriptor stays the caller's.
class BufferedWriter {
  public:
    static constexpr std::size_t kWriteThroughBytes = std::size_t{1} << 16;

    explicit BufferedWriter(std::size_t capacity) : capacity_(capacity) {}

    // Writes go to `fd` from now on; the latched error and the count start afresh.
    void Attach(int fd);
    void Write(const void* data, std::size_t size) {
        // Inline, as a writer of small records calls it for each one.
        if (size < kWriteThroughBytes && buffer_.size() + size <= capacity_ && errnum_ == 0) {
            buffer_.append(static_cast<const char*>(data), size);
            size_ += size;
            return;
        }
        FlushAndWrite(data, size);
    }
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Writes what is buffered. The errno of the first failed write, 0 when none failed.
    int Flush();
    // Drops what is buffered, unwritten.
    void Discard() { buffer_.clear(); }

    int Error() const { return errnum_; }
    // Bytes accepted so far, whether or not they reached the descriptor yet.
    std::uint64_t Size() const { return size_; }

  private:
    // Flushes the buffer first, then writes the block or takes it into the emptied buffer.
    void FlushAndWrite(const void* data, std::size_t size);
    void WriteOut(const char* data, std::size_t size);

    std::size_t capacity_;
    int fd_ = -1;
    std::string buffer_;
    std::uint64_t size_ = 0;
    int errnum_ = 0;
};

}  // namespace tarvelin

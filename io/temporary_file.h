#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/status.h"
#include "io/buffered_writer.h"

namespace tarvelin {

// A nameless file in the temporary folder that is written once and then read as often as
// needed while this object lives; a kill leaves nothing behind. The first failed write is
// latched: later writes do nothing and Finish() reports it.
class TemporaryFile {
  public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // Fails, naming the folder and the reason, when no such file can be made.
    Status Open(std::string_view stem);
    void Write(const void* data, std::size_t size) { writer_.Write(data, size); }
    void Write(std::string_view bytes) { writer_.Write(bytes); }
    // Everything written has reached the file; a failure when a write failed.
    Status Finish();
    // Up to `size` bytes from `offset` of what was written and finished; 0 at the end. Fails,
    // naming the folder and the reason, when the file cannot be read.
    Result<std::size_t> ReadAt(void* data, std::size_t size, std::uint64_t offset) const;
    // A name that opens the file afresh, from its first byte, for as long as this object lives.
    std::filesystem::path ReadPath() const;
    // The file itself, for reading by offset; -1 before Open.
    int Descriptor() const { return fd_; }
    const std::filesystem::path& Folder() const { return folder_; }

  private:
    int fd_ = -1;
    std::filesystem::path folder_;
    BufferedWriter writer_{std::size_t{1} << 16};
};

}  // namespace tarvelin

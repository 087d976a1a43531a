#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"
#include "io/read_descriptor.h"

namespace tarvelin {

// Reads a binary file front to back through a buffer, so files of any size stream in pieces.
// The first error is latched; a file that ends before the length it had when opened counts as
// one.
class InputFile {
  public:
    Status Open(const std::filesystem::path& path);
    // False, with ReadStatus() failed, unless all `size` bytes were read.
    bool Read(void* out, std::size_t size);
    const std::filesystem::path& Path() const { return file_.Path(); }
    std::uint64_t Length() const { return length_; }
    // Where the next Read() starts.
    std::uint64_t Offset() const { return offset_; }
    const Status& ReadStatus() const { return status_; }

  private:
    bool Fill();

    ReadDescriptor file_;
    std::uint64_t length_ = 0;
    std::uint64_t offset_ = 0;
    std::vector<unsigned char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    Status status_;
};

}  // namespace tarvelin

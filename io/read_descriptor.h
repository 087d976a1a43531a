#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace tarvelin {

// A file opened for reading, closed with this object; the one place where the readers open and
// read, so every failure is named the same way.
class ReadDescriptor {
  public:
    ReadDescriptor() = default;
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    ~ReadDescriptor();

    // Opens and stats `path`; on failure `error` names the file and the system's reason.
    bool Open(const std::filesystem::path& path, std::string& error);
    // Bytes read (0 at the end of the file), or -1 with `error` set. Interruptions are retried.
    ssize_t Read(void* into, std::size_t size, std::string& error);

    const std::filesystem::path& Path() const { return path_; }
    const struct stat& Info() const { return info_; }

  private:
    int fd_ = -1;
    std::filesystem::path path_;
    struct stat info_ {};
};

}  // namespace tarvelin

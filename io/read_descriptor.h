#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>

#include "core/status.h"
#include "io/stop_signal.h"

namespace tarvelin {

// A file opened for reading, closed with this object; the one place where the readers open and
// read, so every failure is named the same way.
class ReadDescriptor {
  public:
    ReadDescriptor() = default;
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    ~ReadDescriptor();

    // Opens and stats `path` (`-`: standard input); a failure names the file (as `shownAs` when
    // given) and the system's reason.
    Status Open(const std::filesystem::path& path, const std::filesystem::path& shownAs = {});
    // Bytes read (0 at the end of the file), or why none could be. Interruptions are retried.
    // A pipe, FIFO or device that has nothing to give is waited for only until `stop` (see
    // StopOn) is raised; the read then fails.
    Result<std::size_t> Read(void* into, std::size_t size);
    // Reads until `size` bytes or the end of the file: the bytes read, fewer only at the end.
    Result<std::size_t> ReadUpTo(void* into, std::size_t size);
    // Null: wait for input as long as it takes.
    void StopOn(const StopSignal* stop) { stop_ = stop; }

    const std::filesystem::path& Path() const { return path_; }
    const struct stat& Info() const { return info_; }

  private:
    Status WaitForInput();

    int fd_ = -1;
    std::filesystem::path path_;
    struct stat info_ {};
    const StopSignal* stop_ = nullptr;
};

}  // namespace tarvelin

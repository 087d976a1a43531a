#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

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

    // Opens and stats `path` (`-`: standard input); on failure `error` names the file (as
    // `shownAs` when given) and the system's reason.
    bool Open(const std::filesystem::path& path, std::string& error,
              const std::filesystem::path& shownAs = {});
    // Bytes read (0 at the end of the file), or -1 with `error` set. Interruptions are retried.
    // A pipe, FIFO or device that has nothing to give is waited for only until `stop` (see
    // StopOn) is raised; the read then fails.
    ssize_t Read(void* into, std::size_t size, std::string& error);
    // Null: wait for input as long as it takes.
    void StopOn(const StopSignal* stop) { stop_ = stop; }

    const std::filesystem::path& Path() const { return path_; }
    const struct stat& Info() const { return info_; }

  private:
    bool WaitForInput(std::string& error);

    int fd_ = -1;
    std::filesystem::path path_;
    struct stat info_ {};
    const StopSignal* stop_ = nullptr;
};

}  // namespace tarvelin

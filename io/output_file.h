#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvelin {

// Every output of the jobs goes through this writer. It writes to a nameless temporary file in
// the target's folder and puts it in place by rename only in Commit(), after flushing and
// syncing it, so a failure or a kill leaves the previous target as it was. The first error is
// latched: later writes do nothing and Commit() reports it.
class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // abandons an uncommitted file

    bool Open(const std::filesystem::path& target, std::string& error);
    void Write(const void* data, std::size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Bytes written so far, whether or not they reached the file yet.
    std::uint64_t Size() const { return size_; }
    // Finish() then Place(). Callers with several outputs finish them all before placing any.
    bool Commit(std::string& error);
    // Flushes, syncs and closes the temporary file and gives it a name beside the target.
    bool Finish(std::string& error);
    // Renames the finished file over the target.
    bool Place(std::string& error);
    void Abandon();

    // Name of the temporary file for `target` while process `pid` finishes it. A kill between
    // Finish() and Place() can leave one behind; the next Open() for that target removes it.
    static std::filesystem::path TemporaryName(const std::filesystem::path& target, long pid);

  private:
    void FlushBuffer();
    void Fail(std::string_view what, int errnum);
    void RemoveStaleTemporaries() const;

    int fd_ = -1;
    bool direct_ = false;  // a device or FIFO: written in place, there is nothing to rename
    std::filesystem::path target_;
    std::filesystem::path linkedName_;  // set once the temporary file has a name
    std::string buffer_;
    std::uint64_t size_ = 0;
    std::string error_;
};

}  // namespace tarvelin

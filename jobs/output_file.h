#pragma once

#include <cstddef>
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
    bool Commit(std::string& error);
    void Abandon();

private:
    bool Flush();
    void Fail(std::string_view action, int errnum);
    bool Link(std::string& error);

    int fd_ = -1;
    std::filesystem::path target_;
    std::filesystem::path linkedName_;  // set once the temporary file has a name
    std::string buffer_;
    std::uint64_t size_ = 0;
    std::string error_;
};

// "<what> "<path>": <reason>": the form of every file error the jobs report.
std::string FileError(std::string_view what, const std::filesystem::path& path, int errnum);

}  // namespace tarvelin

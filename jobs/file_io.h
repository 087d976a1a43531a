#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvelin {

// "<what> "<path>": <reason>": the form of every file error the jobs report.
std::string FileError(std::string_view what, const std::filesystem::path& path, int errnum);

// Writes all `size` bytes to `fd`, going on after short writes and interruptions. 0 when all
// were written, else the errno of the write that failed.
int WriteAll(int fd, const char* data, std::size_t size);

}  // namespace tarvelin

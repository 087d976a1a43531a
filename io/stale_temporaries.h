#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tarvelin {

// The folder `path` lies in: "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// ".<name><tag>": how the hidden temporary names of the writers beside a target begin.
std::string TemporaryPrefix(std::string_view name, std::string_view tag);

// Removes what writers killed before their rename left in `folder`: the entries named `prefix`,
// a process id and a rest that `restFits` accepts, whose process is gone or is this one (an
// earlier failure of its own).
void RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view prefix,
                            const std::function<bool(std::string_view rest)>& restFits);

}  // namespace tarvelin

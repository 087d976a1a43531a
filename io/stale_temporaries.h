#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tarvelin {

// The folder `path` lies in: "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// Every temporary the program makes in an output's folder is named ".<name>.tarvelin-<pid>",
// alone or followed by "." and more (an extension, a sidecar's), so that a later run can tell
// which ones a process that is gone left behind.
std::string TemporaryStem(std::string_view name, long pid);

// The process that made the temporary `filename`; 0 when it is not one of the program's.
long TemporaryOwner(std::string_view filename);

// Removes what processes that are gone left in `folder` (files and folders alike). Only call it
// once any commit of a set in the folder is settled, as SettleFolder does.
void RemoveStaleTemporaries(const std::filesystem::path& folder);
// The same for the temporaries of `name` alone, in a folder (the temporary folder) where those
// of an output may wait for their commit.
void RemoveStaleTemporariesOf(const std::filesystem::path& folder, std::string_view name);

}  // namespace tarvelin

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/status.h"

namespace tarvelin {

// "<what> "<path>": <reason>": the form of every file error the program reports, the path
// quoted as QuotedText escapes a file name.
std::string PathError(std::string_view what, const std::filesystem::path& path,
                      std::string_view reason);
// PathError with the system's text for `errnum` as the reason.
std::string FileError(std::string_view what, const std::filesystem::path& path, int errnum);
// FileError as a failed Status.
Status FileFailure(std::string_view what, const std::filesystem::path& path, int errnum);

// Writes all `size` bytes to `fd`, going on after short writes and interruptions: at the file's
// offset, or from `at` on where it is given (the file's offset stays). 0 when all were written,
// else the errno of the write that failed.
int WriteAll(int fd, const char* data, std::size_t size, std::int64_t at = -1);

// Reads what is left of `fd` into `bytes`, going on after short reads and interruptions, up to
// the end of the file or until more than `most` bytes came. 0 when done, else the errno of the
// read that failed.
int ReadAll(int fd, std::string& bytes, std::size_t most);

// A nameless file for reading and writing in the temporary folder ($TMPDIR, else /tmp), gone
// with its last descriptor, so a kill leaves nothing behind; where the file system has no
// nameless files, a file named after `stem` and unlinked at once. The descriptor, or a failure
// naming the folder and the reason; `folder` is set either way.
Result<int> OpenNamelessTemporary(std::string_view stem, std::filesystem::path& folder);

// A name of the file open as `fd`, which may have no name of its own: opening it gives a
// descriptor with an offset of its own, and linkat with AT_SYMLINK_FOLLOW gives the file a name.
std::filesystem::path DescriptorPath(int fd);

// Makes what another writer left at `path` durable before it is renamed into place: a file,
// or a folder with the files in it. 0 when done, else the errno of the step that failed.
int SyncToDisk(const std::filesystem::path& path);

// Makes the names in `folder` durable: what was renamed, created or removed there. 0 when
// done, else the errno of the step that failed.
int SyncFolder(const std::filesystem::path& folder);

}  // namespace tarvelin

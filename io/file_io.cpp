/*
 * Wraps the system calls for reading, writing and syncing files, so that callers need not handle
 * short transfers or interruptions. The functions that return a plain int give 0 or an errno and
 * word nothing; callers hand that number to FileFailure, which goes through FileError to
 * PathError, so the wording is kept in one place. OpenNamelessTemporary returns a descriptor
 * instead, which the caller must close, and words its own failure.
 */
#include "io/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/quoted_text.h"

namespace tarvelin {

std::string PathError(std::string_view what, const std::filesystem::path& path,
                      std::string_view reason) {
    std::string text(what);
    text += ' ';
    text += QuotedText(path.string(), ForeignBytes::kEscaped);
    text += ": ";
    text += reason;
    return text;
}

std::string FileError(std::string_view what, const std::filesystem::path& path, int errnum) {
    return PathError(what, path, std::strerror(errnum));
}

Status FileFailure(std::string_view what, const std::filesystem::path& path, int errnum) {
    return Status::Error(FileError(what, path, errnum));
}

int WriteAll(int fd, const char* data, std::size_t size, std::int64_t at) {
    std::size_t done = 0;
    while (done < size) {
        // The position is worked out anew from what is done: with `at` 100 and 30 of 50 bytes
        // written, the next call writes 20 bytes at 130.
        const ssize_t wrote =
            at < 0 ? ::write(fd, data + done, size - done)
                   : ::pwrite(fd, data + done, size - done, static_cast<off_t>(at + done));
        if (wrote >= 0) {
            done += static_cast<std::size_t>(wrote);
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

int ReadAll(int fd, std::string& bytes, std::size_t most) {
    bytes.clear();
    char block[4096];
    // Reading goes on at exactly `most` bytes, so a caller can tell a full file from one too
    // large: with `most` 32, a file of 33 bytes leaves 33 in `bytes`. Whole blocks are appended,
    // so up to 4096 bytes more than `most` can arrive.
    while (bytes.size() <= most) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got == 0) {
            return 0;
        }
        if (got > 0) {
            bytes.append(block, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

namespace {

int SyncOne(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    // The errno is saved before close can overwrite it, and a failed sync is reported ahead of a
    // failed close.
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    const int closed = ::close(fd) == 0 ? 0 : errno;
    return synced != 0 ? synced : closed;
}

}  // namespace

// The name holds only in this process and while `fd` stays open.
std::filesystem::path DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

int SyncFolder(const std::filesystem::path& folder) { return SyncOne(folder); }

int SyncToDisk(const std::filesystem::path& path) {
    std::error_code failure;
    if (std::filesystem::is_directory(path, failure)) {
        // Only regular files directly in the folder are synced here; subfolders are not entered.
        // The folder itself follows at the end, which makes the names durable.
        for (const auto& entry : std::filesystem::directory_iterator(path, failure)) {
            if (entry.is_regular_file(failure)) {
                if (const int errnum = SyncOne(entry.path()); errnum != 0) {
                    return errnum;
                }
            }
        }
    }
    if (failure) {
        return failure.value();
    }
    return SyncOne(path);
}

Result<int> OpenNamelessTemporary(std::string_view stem, std::filesystem::path& folder) {
    std::error_code failure;
    folder = std::filesystem::temp_directory_path(failure);
    if (failure) {
        folder = "/tmp";
    }
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // EOPNOTSUPP comes from a file system without nameless files, EISDIR from a kernel that does
    // not know O_TMPFILE. Other errors, such as a full disk, are reported without a second try.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        // mkostemp writes the name it chose over the X's, so the string must be a modifiable one
        // of our own.
        std::string name = (folder / (std::string(stem) + "-XXXXXX")).string();
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::unlink(name.c_str());
        }
    }
    if (fd < 0) {
        return FileFailure("Cannot make a temporary file in", folder, errno);
    }
    return fd;
}

}  // namespace tarvelin

/*
 * Sends output either straight to a stream or into a temporary file that later takes the target's
 * name. Open() resolves the target and picks the descriptor, writes pass through writer_, Finish()
 * drains the buffer and closes, and Place() renames. Finish() has to come before Place(), because
 * a nameless file has no linkedName_ to rename until then. A failed Finish() or Place() ends in
 * Abandon(), which removes a temporary name still held.
 */
#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>

#include "io/file_io.h"
#include "io/file_set.h"
#include "io/stale_temporaries.h"

namespace tarvelin {

namespace {

// Stays in the target's folder because rename() cannot cross file systems. For out/a.bin and
// process 42 the name is out/.a.bin.tarvelin-42.tmp.
std::filesystem::path TemporaryName(const std::filesystem::path& target) {
    return FolderOf(target) / (TemporaryStem(target.filename().string(), ::getpid()) + ".tmp");
}

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

Status OutputFile::Open(const std::filesystem::path& target) {
    // Has to run before place_ is overwritten: Abandon() reads the old kind to decide whether fd_
    // is ours to close.
    Abandon();
    status_ = {};
    writer_.Attach(-1);
    given_ = target;
    if (Status resolved = ResolveOutput(target, place_); !resolved) {
        return resolved;
    }
    const std::filesystem::path& path = place_.path;
    switch (place_.kind) {
        case OutputPlace::Kind::kStandardOutput:
            fd_ = STDOUT_FILENO;
            writer_.Attach(fd_);
            return {};
        case OutputPlace::Kind::kStream:
            fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            break;
        case OutputPlace::Kind::kFile: {
            if (Status settled = SettleFolder(FolderOf(path)); !settled) {
                return settled;
            }
            struct stat info {};
            const bool exists = ::stat(path.c_str(), &info) == 0;
            fd_ = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
                // No nameless files on this file system: make the named one right away.
                linkedName_ = TemporaryName(path);
                ::unlink(linkedName_.c_str());
                // O_EXCL makes the open fail if the name has reappeared since the unlink, rather
                // than write into another's file or through a link.
                fd_ = ::open(linkedName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                if (fd_ < 0) {
                    linkedName_.clear();
                }
            }
            // The umask has already narrowed the 0666 given at creation, so the old mode is set
            // outright; 07777 drops the file type bits of st_mode.
            if (fd_ >= 0 && exists) {
                ::fchmod(fd_, info.st_mode & 07777);  // best effort: keep the old file's rights
            }
            break;
        }
    }
    if (fd_ < 0) {
        return FileFailure("Cannot create", target, errno);
    }
    writer_.Attach(fd_);
    return {};
}

void OutputFile::Fail(std::string_view what, int errnum) {
    if (status_) {
        status_ = FileFailure(what, given_, errnum);
    }
}

void OutputFile::Overwrite(std::uint64_t offset, std::string_view bytes) {
    assert(!place_.IsStream() && offset + bytes.size() <= writer_.Size());
    if (fd_ < 0 || Failed()) {
        return;
    }
    // Buffered bytes go out first; otherwise a later flush could write stale bytes over the
    // replaced range.
    if (const int errnum = writer_.Flush(); errnum != 0) {
        Fail("Cannot write", errnum);
    } else if (const int failed =
                   WriteAll(fd_, bytes.data(), bytes.size(), static_cast<std::int64_t>(offset));
               failed != 0) {
        Fail("Cannot write", failed);
    }
}

Status OutputFile::Finish() {
    // Open() returns its failure without latching it, so an output that never opened, or was
    // already finished, is turned into an error here.
    if (fd_ < 0 && status_) {
        Fail("Cannot write", EBADF);
    }
    if (const int errnum = writer_.Flush(); errnum != 0) {
        Fail("Cannot write", errnum);
    }
    const bool file = place_.kind == OutputPlace::Kind::kFile;
    // The data is synced before the file gets the target's name, so that name cannot outlive a
    // power cut with its contents missing.
    if (status_ && file && ::fsync(fd_) != 0) {
        Fail("Cannot write", errno);
    }
    // Runs while fd_ is open, since a nameless file vanishes with its last descriptor.
    // AT_SYMLINK_FOLLOW links the open file itself rather than the link that leads to it.
    if (status_ && file && linkedName_.empty()) {
        const std::filesystem::path self = DescriptorPath(fd_);
        const auto name = TemporaryName(place_.path);
        ::unlink(name.c_str());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            linkedName_ = name;
        } else {
            Fail("Cannot write", errno);
        }
    }
    if (fd_ >= 0 && place_.kind != OutputPlace::Kind::kStandardOutput) {
        // close() can be the first call to report a delayed write error, so its result counts too.
        if (::close(fd_) != 0 && status_) {
            Fail("Cannot write", errno);
        }
    }
    fd_ = -1;
    if (!status_) {
        Abandon();
    }
    return status_;
}

Status OutputFile::Place() {
    if (!status_ || place_.IsStream()) {
        return status_;
    }
    if (::rename(linkedName_.c_str(), place_.path.c_str()) != 0) {
        Fail("Cannot write", errno);
    } else {
        // Cleared before the folder sync, so that an Abandon() after a failed sync has no name
        // left to unlink.
        linkedName_.clear();
        // Until the folder is synced, a power cut can bring back the old file.
        if (const int errnum = SyncFolder(FolderOf(place_.path)); errnum != 0) {
            Fail("Cannot write", errnum);
        }
    }
    if (!status_) {
        Abandon();
    }
    return status_;
}

Status OutputFile::Commit() {
    if (Status finished = Finish(); !finished) {
        return finished;
    }
    return Place();
}

// Closing is enough to drop a nameless file; a named one needs the unlink as well. Both members
// are reset, so a repeated call closes and unlinks nothing.
void OutputFile::Abandon() {
    if (fd_ >= 0 && place_.kind != OutputPlace::Kind::kStandardOutput) {
        ::close(fd_);
    }
    fd_ = -1;
    if (!linkedName_.empty()) {
        ::unlink(linkedName_.c_str());
        linkedName_.clear();
    }
    writer_.Discard();
}

}  // namespace tarvelin

#include "io/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "io/file_io.h"
#include "io/stale_temporaries.h"

namespace tarvelin {

namespace {

constexpr std::size_t kBufferSize = 1 << 18;
constexpr std::string_view kTemporaryTag = ".tarvelin-";
constexpr std::string_view kTemporarySuffix = ".tmp";

}  // namespace

std::filesystem::path OutputFile::TemporaryName(const std::filesystem::path& target, long pid) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, pid).ptr;
    std::string name = TemporaryPrefix(target.filename().string(), kTemporaryTag);
    name.append(digits, end);
    name += kTemporarySuffix;
    return target.parent_path() / name;
}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::filesystem::path& target, std::string& error) {
    Abandon();
    error_.clear();
    size_ = 0;
    buffer_.clear();
    buffer_.reserve(kBufferSize);

    // Replace the file a link points to, not the link.
    std::error_code ignored;
    target_ = std::filesystem::is_symlink(target, ignored)
                  ? std::filesystem::weakly_canonical(target, ignored)
                  : target;
    if (target_.empty()) {
        target_ = target;
    }

    struct stat info {};
    const bool exists = ::stat(target_.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        error = FileError("Cannot create", target, EISDIR);
        return false;
    }
    direct_ = exists && !S_ISREG(info.st_mode);
    if (direct_) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    } else {
        RemoveStaleTemporaries();
        fd_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            // No nameless files on this file system: make the named one right away.
            linkedName_ = TemporaryName(target_, ::getpid());
            ::unlink(linkedName_.c_str());
            fd_ = ::open(linkedName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0) {
                linkedName_.clear();
            }
        }
        if (fd_ >= 0 && exists) {
            ::fchmod(fd_, info.st_mode & 07777);  // best effort: keep the old file's rights
        }
    }
    if (fd_ < 0) {
        error = FileError("Cannot create", target, errno);
        return false;
    }
    return true;
}

void OutputFile::Write(const void* data, std::size_t size) {
    if (!error_.empty() || fd_ < 0) {
        return;
    }
    size_ += size;
    if (buffer_.size() + size > kBufferSize) {
        FlushBuffer();
    }
    if (size >= kBufferSize) {
        buffer_.assign(static_cast<const char*>(data), size);
        FlushBuffer();
        return;
    }
    buffer_.append(static_cast<const char*>(data), size);
}

void OutputFile::FlushBuffer() {
    if (error_.empty()) {
        if (const int errnum = WriteAll(fd_, buffer_.data(), buffer_.size()); errnum != 0) {
            Fail("Cannot write", errnum);
        }
    }
    buffer_.clear();
}

void OutputFile::Fail(std::string_view what, int errnum) {
    if (error_.empty()) {
        error_ = FileError(what, target_, errnum);
    }
}

bool OutputFile::Finish(std::string& error) {
    if (fd_ < 0 && error_.empty()) {
        Fail("Cannot write", EBADF);
    }
    if (error_.empty()) {
        FlushBuffer();
    }
    if (error_.empty() && !direct_ && ::fsync(fd_) != 0) {
        Fail("Cannot write", errno);
    }
    if (error_.empty() && !direct_ && linkedName_.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        const auto name = TemporaryName(target_, ::getpid());
        ::unlink(name.c_str());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            linkedName_ = name;
        } else {
            Fail("Cannot write", errno);
        }
    }
    if (fd_ >= 0) {
        if (::close(fd_) != 0 && error_.empty()) {
            Fail("Cannot write", errno);
        }
        fd_ = -1;
    }
    if (!error_.empty()) {
        error = error_;
        Abandon();
        return false;
    }
    return true;
}

bool OutputFile::Place(std::string& error) {
    if (!error_.empty()) {
        error = error_;
        return false;
    }
    if (direct_) {
        return true;
    }
    if (::rename(linkedName_.c_str(), target_.c_str()) != 0) {
        Fail("Cannot write", errno);
        error = error_;
        Abandon();
        return false;
    }
    linkedName_.clear();
    return true;
}

bool OutputFile::Commit(std::string& error) { return Finish(error) && Place(error); }

void OutputFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!linkedName_.empty()) {
        ::unlink(linkedName_.c_str());
        linkedName_.clear();
    }
    buffer_.clear();
}

void OutputFile::RemoveStaleTemporaries() const {
    tarvelin::RemoveStaleTemporaries(
        FolderOf(target_), TemporaryPrefix(target_.filename().string(), kTemporaryTag),
        [](std::string_view rest) { return rest == kTemporarySuffix; });
}

}  // namespace tarvelin

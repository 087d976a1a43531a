#include "io/file_set.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string_view>

#include "io/file_io.h"
#include "io/output_place.h"
#include "io/stale_temporaries.h"

namespace tarvelin {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRecordName = ".tarvelin-commit";
constexpr std::string_view kRecordStart = "tarvelin-commit 1";
constexpr std::string_view kRecordEnd = "end";
constexpr std::size_t kLargestRecord = 1 << 20;

// Two writers of a set in one folder take turns. The lock is on the folder itself, so no lock
// file is left anywhere, and the kernel drops it with the process.
class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    Status Take(const fs::path& folder) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int errnum = fd_ < 0 ? errno : 0;
        while (errnum == 0 && ::flock(fd_, LOCK_EX) != 0) {
            errnum = errno == EINTR ? 0 : errno;
        }
        if (errnum != 0) {
            return FileFailure("Cannot lock", folder, errnum);
        }
        return {};
    }

  private:
    int fd_ = -1;
};

bool Exists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where a folder that a folder replaces waits until the new one stands: rename cannot put a
// folder over a folder that holds files.
fs::path SetAside(const fs::path& temporary) { return temporary.string() + ".old"; }

// Carries out the steps, or what is left of them after a kill: each one is skipped when done.
Status Apply(const std::vector<FileSet::Step>& steps) {
    std::set<fs::path> folders;
    for (const FileSet::Step& step : steps) {
        folders.insert(FolderOf(step.target));
        if (step.temporary.empty() || !Exists(step.temporary)) {
            continue;
        }
        if (Exists(step.target) && (IsFolder(step.target) || IsFolder(step.temporary)) &&
            ::rename(step.target.c_str(), SetAside(step.temporary).c_str()) != 0) {
            return FileFailure("Cannot replace", step.target, errno);
        }
        if (::rename(step.temporary.c_str(), step.target.c_str()) != 0) {
            return FileFailure("Cannot replace", step.target, errno);
        }
    }
    for (const FileSet::Step& step : steps) {
        std::error_code failure;
        if (step.temporary.empty()) {
            fs::remove(step.target, failure);
        } else {
            fs::remove_all(SetAside(step.temporary), failure);
        }
        if (failure) {
            return FileFailure("Cannot remove",
                               step.temporary.empty() ? step.target : step.temporary,
                               failure.value());
        }
    }
    for (const fs::path& folder : folders) {
        if (const int errnum = SyncFolder(folder); errnum != 0) {
            return FileFailure("Cannot write", folder, errnum);
        }
    }
    return {};
}

std::string Encode(const std::vector<FileSet::Step>& steps) {
    std::string record(kRecordStart);
    record += '\0';
    for (const FileSet::Step& step : steps) {
        record += step.temporary.string() + '\0' + step.target.string() + '\0';
    }
    record += kRecordEnd;
    record += '\0';
    return record;
}

bool Decode(std::string_view record, std::vector<FileSet::Step>& steps) {
    std::vector<std::string_view> fields;
    while (!record.empty()) {
        const std::size_t end = record.find('\0');
        if (end == std::string_view::npos) {
            return false;
        }
        fields.push_back(record.substr(0, end));
        record.remove_prefix(end + 1);
    }
    if (fields.size() < 2 || fields.front() != kRecordStart || fields.back() != kRecordEnd ||
        fields.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 1; i + 1 < fields.size(); i += 2) {
        // Only the program's own temporaries are renamed, only absolute names are touched.
        const fs::path temporary(fields[i]);
        const fs::path target(fields[i + 1]);
        if (!target.is_absolute() ||
            (!temporary.empty() &&
             (!temporary.is_absolute() || TemporaryOwner(temporary.filename().string()) == 0))) {
            return false;
        }
        steps.push_back({temporary, target});
    }
    return true;
}

Status ReadRecord(const fs::path& path, std::vector<FileSet::Step>& steps) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return FileFailure("Cannot read", path, errno);
    }
    struct stat info {};
    std::string record;
    int errnum = ::fstat(fd, &info) != 0 ? errno : 0;
    if (errnum == 0 && S_ISREG(info.st_mode) && info.st_size <= off_t{kLargestRecord}) {
        record.resize(static_cast<std::size_t>(info.st_size));
        const ssize_t got = ::read(fd, record.data(), record.size());
        errnum = got < 0 ? errno : 0;
        record.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (errnum != 0) {
        return FileFailure("Cannot read", path, errnum);
    }
    // Another user's record could name any file; only this user's own is carried out.
    if (info.st_uid != ::geteuid() || !Decode(record, steps)) {
        return Status::Error("Cannot complete the commit that \"" + path.string() +
                             "\" records: it was not left by this user's run of the program");
    }
    return {};
}

// Completes the commit found in `folder`, if any, under the folder's lock.
Status SettleLocked(const fs::path& folder) {
    const fs::path record = folder / kRecordName;
    if (!Exists(record)) {
        return {};
    }
    std::vector<FileSet::Step> steps;
    if (Status read = ReadRecord(record, steps); !read) {
        return read;
    }
    if (Status applied = Apply(steps); !applied) {
        return applied;
    }
    if (::unlink(record.c_str()) != 0) {
        return FileFailure("Cannot remove", record, errno);
    }
    if (const int errnum = SyncFolder(folder); errnum != 0) {
        return FileFailure("Cannot write", folder, errnum);
    }
    return {};
}

Status WriteRecord(const fs::path& folder, const std::vector<FileSet::Step>& steps) {
    const fs::path record = folder / kRecordName;
    const fs::path temporary = folder / (TemporaryStem("tarvelin-commit", ::getpid()) + ".tmp");
    ::unlink(temporary.c_str());
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return FileFailure("Cannot create", temporary, errno);
    }
    const std::string bytes = Encode(steps);
    int errnum = WriteAll(fd, bytes.data(), bytes.size());
    if (errnum == 0 && ::fsync(fd) != 0) {
        errnum = errno;
    }
    if (::close(fd) != 0 && errnum == 0) {
        errnum = errno;
    }
    // The temporaries' names, linked or created just now, must be on the disk before the record
    // that names them: else a power cut can keep the record and lose a temporary, and completing
    // the commit would then place only part of the set.
    if (errnum == 0) {
        errnum = SyncFolder(folder);
    }
    if (errnum == 0 && ::rename(temporary.c_str(), record.c_str()) != 0) {
        errnum = errno;
    }
    if (errnum == 0) {
        errnum = SyncFolder(folder);
    }
    if (errnum != 0) {
        ::unlink(temporary.c_str());
        return FileFailure("Cannot write", record, errnum);
    }
    return {};
}

}  // namespace

void FileSet::Add(const fs::path& temporary, const fs::path& target) {
    steps_.push_back(
        {fs::absolute(temporary).lexically_normal(), fs::absolute(target).lexically_normal()});
}

void FileSet::Drop(const fs::path& target) {
    steps_.push_back({{}, fs::absolute(target).lexically_normal()});
}

Status FileSet::Place() {
    if (steps_.empty()) {
        return {};
    }
    // The last target's folder: a package's companion lies beside the name the user gave, where
    // readers look, even when the main file is a link into another folder.
    const fs::path folder = FolderOf(steps_.back().target);
    FolderLock lock;
    Status status = lock.Take(folder);
    if (status) {
        status = SettleLocked(folder);
    }
    if (status) {
        status = WriteRecord(folder, steps_);
    }
    if (!status) {
        return status;
    }
    recorded_ = true;
    return SettleLocked(folder);
}

Status CompleteCommit(const fs::path& folder) {
    if (!Exists(folder / kRecordName)) {
        return {};
    }
    FolderLock lock;
    if (Status locked = lock.Take(folder); !locked) {
        return locked;
    }
    return SettleLocked(folder);
}

Status SettleFolder(const fs::path& folder) {
    if (Status completed = CompleteCommit(folder); !completed) {
        return completed;
    }
    RemoveStaleTemporaries(folder);
    return {};
}

}  // namespace tarvelin

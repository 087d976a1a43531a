#include "io/file_set.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <string_view>

#include "io/commit_key.h"
#include "io/commit_record.h"
#include "io/file_io.h"
#include "io/output_place.h"
#include "io/stale_temporaries.h"

namespace tarvelin {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRecordName = ".tarvelin-commit";
// A larger file under the record's name is not loaded at all.
constexpr std::size_t kLargestRecord = 1 << 20;

// Two writers of a set in one folder take turns. The lock is on the folder itself, so no lock
// file is left anywhere, and the kernel drops it with the process.
class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Closing the descriptor releases the lock, as it was not duplicated.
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
    int Descriptor() const { return fd_; }

  private:
    int fd_ = -1;
};

bool Exists(const fs::path& path) {
    // lstat does not follow links, so a dangling link counts as existing and a link to a folder is
    // not a folder.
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
    // A set, so that a folder shared by several targets is synced once.
    std::set<fs::path> folders;
    for (const FileSet::Step& step : steps) {
        folders.insert(FolderOf(step.target));
        // A temporary that is gone was renamed by an earlier run. If a kill came after the first
        // of three renames, the next run skips that one and does the other two.
        if (step.temporary.empty() || !Exists(step.temporary)) {
            continue;
        }
        // Between two plain files the rename below replaces the target in one go. When a folder is
        // involved the target moves aside first; after a kill between the two renames the target
        // is missing, so the next run goes straight to the second.
        if (Exists(step.target) && (IsFolder(step.target) || IsFolder(step.temporary)) &&
            ::rename(step.target.c_str(), SetAside(step.temporary).c_str()) != 0) {
            return FileFailure("Cannot replace", step.target, errno);
        }
        if (::rename(step.temporary.c_str(), step.target.c_str()) != 0) {
            return FileFailure("Cannot replace", step.target, errno);
        }
    }
    // Old files go only after every new one has its name. Removing something already gone is no
    // error, so this loop can be repeated as well.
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
    // The renames must be on disk before SettleLocked() removes the record, or a power cut could
    // undo them with nothing left to repeat them from.
    for (const fs::path& folder : folders) {
        if (const int errnum = SyncFolder(folder); errnum != 0) {
            return FileFailure("Cannot write", folder, errnum);
        }
    }
    return {};
}

// The folder's path as the kernel resolves it: what a record's check binds it to.
Result<std::string> CanonicalFolder(const fs::path& folder) {
    std::error_code failure;
    const fs::path canonical = fs::canonical(folder, failure);
    if (failure) {
        return FileFailure("Cannot read", folder, failure.value());
    }
    return canonical.string();
}

// Named once in each process, however often the folder is settled.
void WarnLeftAlone(const fs::path& record, const std::string& bytes, const std::string& reason) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::size_t>> warned;
    const std::lock_guard<std::mutex> lock(mutex);
    if (warned
            .emplace(fs::absolute(record).lexically_normal().string(),
                     std::hash<std::string>{}(bytes))
            .second) {
        std::fprintf(stderr,
                     "warning: \"%s\" is no commit record of this user's run of the program, so "
                     "nothing it names is touched: %s\n",
                     record.c_str(), reason.c_str());
    }
}

// The steps of the record in `folder` (open as `folderFd`) when this program wrote it there for
// this user; otherwise `notOurs` says why not. Fails only when the record cannot be read.
Status ReadRecord(const fs::path& folder, int folderFd, std::vector<FileSet::Step>& steps,
                  std::string& bytes, std::string& notOurs) {
    const fs::path path = folder / kRecordName;
    const int fd = ::openat(folderFd, kRecordName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP) {
        notOurs = "it is a link";
        return {};
    }
    if (fd < 0) {
        return FileFailure("Cannot read", path, errno);
    }
    struct stat info {};
    int errnum = ::fstat(fd, &info) != 0 ? errno : 0;
    if (errnum == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
        errnum = ReadAll(fd, bytes, kLargestRecord);
    }
    ::close(fd);
    if (errnum != 0) {
        return FileFailure("Cannot read", path, errnum);
    }
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        notOurs = "it is not a regular file of this user's";
        return {};
    }
    if (bytes.size() > kLargestRecord) {
        notOurs = "it is larger than any record the program writes";
        return {};
    }
    const Result<std::string> key = CommitKey();
    const Result<std::string> canonical = CanonicalFolder(folder);
    if (!key || !canonical) {
        notOurs = "it cannot be checked: " + (key ? canonical.Failure() : key.Failure()).Message();
        return {};
    }
    Result<std::vector<CommitStep>> decoded = DecodeCommitRecord(bytes, *canonical, *key);
    if (!decoded) {
        notOurs = decoded.Failure().Message();
        return {};
    }
    for (const CommitStep& step : *decoded) {
        // Gone once its rename is done; while it waits, only the user's own file or folder.
        struct stat temporary {};
        if (!step.temporary.empty() &&
            ::fstatat(folderFd, step.temporary.c_str(), &temporary, AT_SYMLINK_NOFOLLOW) == 0 &&
            (!(S_ISREG(temporary.st_mode) || S_ISDIR(temporary.st_mode)) ||
             temporary.st_uid != ::geteuid())) {
            notOurs = "\"" + step.temporary + "\" is not a file of this user's";
            return {};
        }
        steps.push_back(
            {step.temporary.empty() ? fs::path() : folder / step.temporary, folder / step.target});
    }
    return {};
}

// Completes the commit found in `folder`, if any, under the folder's lock. A record that is not
// this program's for this user is left alone, with everything it names, and `foreign` is set.
Status SettleLocked(const fs::path& folder, const FolderLock& lock, bool& foreign) {
    const fs::path record = folder / kRecordName;
    if (!Exists(record)) {
        return {};
    }
    std::vector<FileSet::Step> steps;
    std::string bytes;
    std::string notOurs;
    if (Status read = ReadRecord(folder, lock.Descriptor(), steps, bytes, notOurs); !read) {
        return read;
    }
    if (!notOurs.empty()) {
        WarnLeftAlone(record, bytes, notOurs);
        foreign = true;
        return {};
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

// Puts the record in place, never over another: one that is not this user's run's stays as it
// was. Under the folder's lock only a writer that does not take it can come between.
int PlaceRecord(const fs::path& temporary, const fs::path& record) {
    if (Exists(record)) {
        return EEXIST;
    }
    return ::rename(temporary.c_str(), record.c_str()) == 0 ? 0 : errno;
}

Status WriteRecord(const fs::path& folder, const std::string& bytes) {
    const fs::path record = folder / kRecordName;
    const fs::path temporary = folder / (TemporaryStem("tarvelin-commit", ::getpid()) + ".tmp");
    ::unlink(temporary.c_str());
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return FileFailure("Cannot create", temporary, errno);
    }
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
    if (errnum == 0) {
        errnum = PlaceRecord(temporary, record);
    }
    if (errnum == 0) {
        errnum = SyncFolder(folder);
    }
    if (errnum == EEXIST) {
        ::unlink(temporary.c_str());
        return Status::Error(
            PathError("Cannot write", record,
                      "a commit record that is not this user's run's lies there and is left alone; "
                      "move it away to write here"));
    }
    if (errnum != 0) {
        ::unlink(temporary.c_str());
        return FileFailure("Cannot write", record, errnum);
    }
    return {};
}

// Success when every step lies in `folder`, where the record can name it by a plain name.
Status CheckOneFolder(const std::vector<FileSet::Step>& steps, const fs::path& folder) {
    for (const FileSet::Step& step : steps) {
        if (FolderOf(step.target) != folder ||
            (!step.temporary.empty() && FolderOf(step.temporary) != folder)) {
            return Status::Error(
                PathError("Cannot write", step.target,
                          "it lies in another folder than \"" + steps.back().target.string() +
                              "\", and files that belong together are placed in one folder"));
        }
    }
    return {};
}

}  // namespace

void FileSet::Add(const fs::path& temporary, const fs::path& target) {
    // Absolute names, because the process that completes the commit may run in another working
    // directory, and Decode() refuses relative targets.
    steps_.push_back(
        {fs::absolute(temporary).lexically_normal(), fs::absolute(target).lexically_normal()});
}

void FileSet::Drop(const fs::path& target) {
    // The empty temporary marks a removal for Apply().
    steps_.push_back({{}, fs::absolute(target).lexically_normal()});
}

Status FileSet::Place() {
    if (steps_.empty()) {
        return {};
    }
    // The last target's folder: a package's companion lies beside the name the user gave, where
    // readers look.
    const fs::path folder = FolderOf(steps_.back().target);
    if (Status one = CheckOneFolder(steps_, folder); !one) {
        return one;
    }
    FolderLock lock;
    bool foreign = false;
    Status status = lock.Take(folder);
    if (status) {
        status = SettleLocked(folder, lock, foreign);
    }
    const Result<std::string> key = CommitKey();
    const Result<std::string> canonical = CanonicalFolder(folder);
    if (status && (!key || !canonical)) {
        status = key ? canonical.Failure() : key.Failure();
    }
    if (status) {
        std::vector<CommitStep> names;
        for (const Step& step : steps_) {
            names.push_back({step.temporary.filename().string(), step.target.filename().string()});
        }
        status = WriteRecord(folder, EncodeCommitRecord(names, *canonical, *key));
    }
    if (!status) {
        return status;
    }
    recorded_ = true;
    return SettleLocked(folder, lock, foreign);
}

namespace {

Status Settle(const fs::path& folder, bool& foreign) {
    if (!Exists(folder / kRecordName)) {
        return {};
    }
    FolderLock lock;
    if (Status locked = lock.Take(folder); !locked) {
        return locked;
    }
    return SettleLocked(folder, lock, foreign);
}

}  // namespace

Status CompleteCommit(const fs::path& folder) {
    bool foreign = false;
    return Settle(folder, foreign);
}

Status SettleFolder(const fs::path& folder) {
    bool foreign = false;
    if (Status completed = Settle(folder, foreign); !completed) {
        return completed;
    }
    // What a record that is left alone names is left alone too.
    if (!foreign) {
        RemoveStaleTemporaries(folder);
    }
    return {};
}

}  // namespace tarvelin

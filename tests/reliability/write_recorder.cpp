// Preloaded into a run (LD_PRELOAD) to record what it does to the files under the folders named
// in TARVELIN_RECORD_ROOTS (colon-separated absolute paths): opens, writes, truncates, syncs,
// renames, links and removals, in the order the kernel saw them, appended to the log file
// TARVELIN_RECORD_LOG. Everything else passes through untouched. The log's layout is
// write_record.h's; disk_model.cpp reads it back.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/reliability/write_record.h"

namespace {

using tarvelin::test::RecordHead;
using tarvelin::test::RecordKind;

// Bounds the two arrays in Recorder. A descriptor numbered 4096 or higher is passed through
// unrecorded, and every index into the arrays is checked against this limit first.
constexpr int kMaxFd = 4096;

template <typename Function>
Function Next(const char* name) {
    // RTLD_NEXT looks for the name in the libraries after this one, so it finds the C library's
    // function and not the wrapper of the same name below, which would call itself without end.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The mutex is held while a record is appended and while a descriptor's entry in `paths` and
// `tracked` is changed, so the log's order agrees with the table.
struct Recorder {
    std::mutex mutex;
    int log = -1;
    std::vector<std::string> roots;
    // The path each recorded descriptor was opened with; empty for one not recorded.
    std::string paths[kMaxFd];
    // Atomic because Tracked() and Absolute() read it without taking the mutex.
    std::atomic<bool> tracked[kMaxFd] = {};
};

// Null until Start() has opened the log, and for the whole run if a variable is missing or the log
// cannot be opened; the wrappers then only forward their calls. It is never freed, so calls made
// while the process exits are still recorded.
Recorder* recorder = nullptr;

// Everything the recorder itself calls, found once, before any call is recorded.
struct RealCalls {
    int (*open)(const char*, int, ...) = Next<int (*)(const char*, int, ...)>("open");
    int (*openat)(int, const char*, int, ...) = Next<int (*)(int, const char*, int, ...)>("openat");
    ssize_t (*write)(int, const void*,
                     size_t) = Next<ssize_t (*)(int, const void*, size_t)>("write");
    ssize_t (*pwrite)(int, const void*, size_t,
                      off_t) = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    int (*ftruncate)(int, off_t) = Next<int (*)(int, off_t)>("ftruncate");
    int (*fsync)(int) = Next<int (*)(int)>("fsync");
    int (*fdatasync)(int) = Next<int (*)(int)>("fdatasync");
    int (*close)(int) = Next<int (*)(int)>("close");
    int (*rename)(const char*, const char*) = Next<int (*)(const char*, const char*)>("rename");
    int (*renameat)(int, const char*, int,
                    const char*) = Next<int (*)(int, const char*, int, const char*)>("renameat");
    int (*renameat2)(int, const char*, int, const char*, unsigned) =
        Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    int (*link)(const char*, const char*) = Next<int (*)(const char*, const char*)>("link");
    int (*linkat)(int, const char*, int, const char*,
                  int) = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
    int (*unlink)(const char*) = Next<int (*)(const char*)>("unlink");
    int (*unlinkat)(int, const char*, int) = Next<int (*)(int, const char*, int)>("unlinkat");
    int (*remove)(const char*) = Next<int (*)(const char*)>("remove");
};

// Built on first use, so a wrapper called from another library's initialiser, before Start() has
// run, still finds the real functions.
RealCalls& Real() {
    static RealCalls calls;
    return calls;
}

// Runs when the library is loaded, before main().
__attribute__((constructor)) void Start() {
    Real();
    const char* log = std::getenv("TARVELIN_RECORD_LOG");
    const char* roots = std::getenv("TARVELIN_RECORD_ROOTS");
    if (log == nullptr || roots == nullptr) {
        return;
    }
    auto* started = new Recorder;
    // Opened through the real call, so the log never becomes a tracked file. O_CLOEXEC drops the
    // descriptor on exec; a new program that inherits the two variables and the preload opens the
    // log again for itself.
    started->log = Real().open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // "/a:/b" gives the roots "/a" and "/b". Without a colon, `colon` is npos, substr takes all
    // that remains and the loop ends.
    for (std::string_view rest = roots; !rest.empty();) {
        const std::size_t colon = rest.find(':');
        started->roots.emplace_back(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    if (started->log >= 0) {
        // Set last, when the log and the roots are complete, since a non-null pointer is what
        // switches recording on.
        recorder = started;
    }
}

// `path` made absolute against `folder` (a descriptor, or AT_FDCWD for the working folder).
std::string Absolute(int folder, const char* path) {
    // An empty result stands for a path that cannot be resolved; UnderRoot() is false for it, so
    // such a call goes unrecorded.
    if (path == nullptr) {
        return {};
    }
    if (path[0] == '/') {
        return path;
    }
    std::string base;
    if (folder == AT_FDCWD) {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) {
            return {};
        }
        base = cwd;
    } else if (folder >= 0 && folder < kMaxFd && recorder->tracked[folder]) {
        // A path relative to a descriptor can be resolved only if that folder was itself recorded
        // when it was opened.
        base = recorder->paths[folder];
    } else {
        return {};
    }
    // Joined as text, without asking the file system, so it also works for a name that a rename or
    // removal has just taken away. "." and ".." stay in the path as given.
    return base + "/" + path;
}

// True only strictly below a root. With the root "/a/b", "/a/b/c" matches, but "/a/bc" does not,
// as a slash must follow the root, and neither does "/a/b" itself.
bool UnderRoot(const std::string& path) {
    for (const auto& root : recorder->roots) {
        if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
            path[root.size()] == '/') {
            return true;
        }
    }
    return false;
}

// Also stands in for the null check on `recorder`, so callers may use the recorder once this
// returns true.
bool Tracked(int fd) {
    return recorder != nullptr && fd >= 0 && fd < kMaxFd && recorder->tracked[fd];
}

// The caller must hold the recorder's mutex. `length` is the size of `data` and is 0 for every
// kind but kWrite; a truncate carries its new size in `offset`.
void Log(RecordKind kind, int fd, std::uint64_t offset, std::uint64_t length, unsigned flags,
         const std::string& path = {}, const std::string& path2 = {}, const void* data = nullptr) {
    RecordHead head{};
    head.kind = static_cast<std::uint32_t>(kind);
    head.fd = fd;
    head.flags = flags;
    head.offset = offset;
    head.length = length;
    head.pathLength = static_cast<std::uint32_t>(path.size());
    head.path2Length = static_cast<std::uint32_t>(path2.size());
    std::string record(reinterpret_cast<const char*>(&head), sizeof head);
    record += path;
    record += path2;
    if (data != nullptr) {
        record.append(static_cast<const char*>(data), length);
    }
    // One write per record on an O_APPEND log: records of concurrent processes never interleave.
    const int saved = errno;
    // Goes on after a short write until the record is complete; an error ends the loop and the
    // program being recorded is not told.
    for (std::size_t done = 0; done < record.size();) {
        const ssize_t wrote =
            Real().write(recorder->log, record.data() + done, record.size() - done);
        if (wrote <= 0) {
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    // The program must see the errno its own call left, not one from writing the log.
    errno = saved;
}

// Returns `fd` unchanged on every path, so OpenAt() can hand the result straight to the program,
// failed opens included.
int AfterOpen(int fd, int folder, const char* path, int flags, bool existed) {
    if (recorder == nullptr || fd < 0 || fd >= kMaxFd) {
        return fd;
    }
    const std::string absolute = Absolute(folder, path);
    struct stat info {};
    const bool isFolder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    // A nameless file is named by the folder it will be linked into.
    const bool nameless = (flags & O_TMPFILE) == O_TMPFILE;
    // UnderRoot() is false for a root itself, yet a root may be opened to sync it or to hold a
    // nameless file, so those two cases are also compared for equality.
    if (!(UnderRoot(absolute) ||
          ((isFolder || nameless) && std::find(recorder->roots.begin(), recorder->roots.end(),
                                               absolute) != recorder->roots.end()))) {
        return fd;
    }
    const std::lock_guard lock(recorder->mutex);
    recorder->paths[fd] = absolute;
    recorder->tracked[fd] = true;
    unsigned recordFlags = 0;
    if (isFolder && !nameless) {
        recordFlags |= tarvelin::test::kOpenedFolder;
    }
    if (nameless) {
        recordFlags |= tarvelin::test::kOpenedNameless;
    } else if (!existed) {
        recordFlags |= tarvelin::test::kOpenedCreated;
    }
    Log(RecordKind::kOpen, fd, 0, 0, recordFlags, absolute);
    // Cutting an existing file on open is logged as two steps, the open and then a truncate to 0
    // bytes. A file just created is empty already and needs no second record.
    if ((flags & O_TRUNC) != 0 && existed) {
        Log(RecordKind::kTruncate, fd, 0, 0, 0);
    }
    return fd;
}

bool Exists(int folder, const char* path) {
    struct stat info {};
    // Not following links makes a symbolic link whose target is gone count as an existing name.
    return ::fstatat(folder, path, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

int OpenAt(int folder, const char* path, int flags, mode_t mode) {
    // Asked before the real open, since afterwards the name exists either way. Without O_CREAT a
    // successful open proves that the file was there, so the extra lookup is spared.
    const bool existed = recorder == nullptr || (flags & O_CREAT) == 0 || Exists(folder, path);
    const int fd = Real().openat(folder, path, flags, mode);
    return AfterOpen(fd, folder, path, flags, existed);
}

void RecordWrite(int fd, const void* data, ssize_t wrote, off_t offset) {
    // Logs what the kernel accepted, not what was asked: if 3 of 10 bytes were written, the record
    // holds 3. A failed write leaves no record.
    if (wrote > 0) {
        const std::lock_guard lock(recorder->mutex);
        Log(RecordKind::kWrite, fd, static_cast<std::uint64_t>(offset),
            static_cast<std::uint64_t>(wrote), 0, {}, {}, data);
    }
}

int Sync(int fd, int (*real)(int)) {
    const int result = real(fd);
    // Only a sync that succeeded is logged, and only after it returned, so a failed one never
    // appears as a sync in the log.
    if (result == 0 && Tracked(fd)) {
        const std::lock_guard lock(recorder->mutex);
        Log(RecordKind::kSync, fd, 0, 0, 0);
    }
    return result;
}

void RecordPair(RecordKind kind, int fromFolder, const char* from, int toFolder, const char* to,
                unsigned flags = 0) {
    if (recorder == nullptr) {
        return;
    }
    const std::string source = Absolute(fromFolder, from);
    const std::string target = Absolute(toFolder, to);
    // One end under a root is enough, so files moved into or out of the recorded folders are
    // logged too.
    if (UnderRoot(source) || UnderRoot(target)) {
        const std::lock_guard lock(recorder->mutex);
        Log(kind, -1, 0, 0, flags, source, target);
    }
}

// Serves files and folders alike: a folder removed through unlinkat() or remove() is logged as
// kUnlink as well.
void RecordRemoval(int folder, const char* path) {
    if (recorder == nullptr) {
        return;
    }
    const std::string absolute = Absolute(folder, path);
    if (UnderRoot(absolute)) {
        const std::lock_guard lock(recorder->mutex);
        Log(RecordKind::kUnlink, -1, 0, 0, 0, absolute);
    }
}

mode_t ModeOf(int flags, va_list arguments) {
    // The mode may be read only when the caller had to pass one. O_TMPFILE shares a bit with
    // O_DIRECTORY, so all its bits are compared; a test for non-zero would take a plain folder
    // open for a nameless file.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
               ? static_cast<mode_t>(va_arg(arguments, int))
               : 0;
}

// A link of "/proc/self/fd/N" names the file open as N, which may have no name yet.
void RecordLink(int fromFolder, const char* from, int toFolder, const char* to) {
    if (recorder == nullptr) {
        return;
    }
    constexpr std::string_view kSelf = "/proc/self/fd/";
    if (fromFolder == AT_FDCWD && std::string_view(from).starts_with(kSelf)) {
        // "/proc/self/fd/12" gives 12, and the link is logged against that descriptor, since a
        // nameless file has no source path to log.
        const int fd = std::atoi(from + kSelf.size());
        const std::string target = Absolute(toFolder, to);
        if (Tracked(fd) && UnderRoot(target)) {
            const std::lock_guard lock(recorder->mutex);
            Log(RecordKind::kLinkOpen, fd, 0, 0, 0, {}, target);
        }
        return;
    }
    RecordPair(RecordKind::kLinkName, fromFolder, from, toFolder, to);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(AT_FDCWD, path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(folder, path, flags, mode);
}

// creat() is open() with these three flags, so an existing file gets an open and a truncate record
// here too.
int creat(const char* path, mode_t mode) {
    return OpenAt(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

ssize_t write(int fd, const void* data, size_t size) {
    // Files that are not recorded skip the position lookup below and cost only this test.
    if (!Tracked(fd)) {
        return Real().write(fd, data, size);
    }
    // The recorded files are written by one thread each, so the position cannot move between.
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    const ssize_t wrote = Real().write(fd, data, size);
    RecordWrite(fd, data, wrote, offset);
    return wrote;
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    const ssize_t wrote = Real().pwrite(fd, data, size, offset);
    if (Tracked(fd)) {
        // The offset comes from the caller, as pwrite() neither uses nor moves the file position.
        RecordWrite(fd, data, wrote, offset);
    }
    return wrote;
}

int ftruncate(int fd, off_t size) {
    const int result = Real().ftruncate(fd, size);
    if (result == 0 && Tracked(fd)) {
        const std::lock_guard lock(recorder->mutex);
        Log(RecordKind::kTruncate, fd, static_cast<std::uint64_t>(size), 0, 0);
    }
    return result;
}

int fsync(int fd) { return Sync(fd, Real().fsync); }

int fdatasync(int fd) { return Sync(fd, Real().fdatasync); }

int close(int fd) {
    // Recorded and cleared before the real close. Once that returns, another thread's open may be
    // given the same number, and clearing afterwards would wipe out the new file's entry.
    if (Tracked(fd)) {
        const std::lock_guard lock(recorder->mutex);
        Log(RecordKind::kClose, fd, 0, 0, 0);
        recorder->tracked[fd] = false;
        recorder->paths[fd].clear();
    }
    return Real().close(fd);
}

int rename(const char* from, const char* to) {
    const int result = Real().rename(from, to);
    if (result == 0) {
        RecordPair(RecordKind::kRename, AT_FDCWD, from, AT_FDCWD, to);
    }
    return result;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    const int result = Real().renameat(fromFolder, from, toFolder, to);
    if (result == 0) {
        RecordPair(RecordKind::kRename, fromFolder, from, toFolder, to);
    }
    return result;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    const int result = Real().renameat2(fromFolder, from, toFolder, to, flags);
    if (result == 0) {
        // The flags are kept because they can change the outcome: with RENAME_EXCHANGE both names
        // still exist afterwards.
        RecordPair(RecordKind::kRename, fromFolder, from, toFolder, to, flags);
    }
    return result;
}

int link(const char* from, const char* to) {
    const int result = Real().link(from, to);
    if (result == 0) {
        RecordLink(AT_FDCWD, from, AT_FDCWD, to);
    }
    return result;
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    const int result = Real().linkat(fromFolder, from, toFolder, to, flags);
    if (result == 0) {
        RecordLink(fromFolder, from, toFolder, to);
    }
    return result;
}

int unlink(const char* path) {
    const int result = Real().unlink(path);
    if (result == 0) {
        RecordRemoval(AT_FDCWD, path);
    }
    return result;
}

int unlinkat(int folder, const char* path, int flags) {
    const int result = Real().unlinkat(folder, path, flags);
    if (result == 0) {
        RecordRemoval(folder, path);
    }
    return result;
}

int remove(const char* path) {
    const int result = Real().remove(path);
    if (result == 0) {
        RecordRemoval(AT_FDCWD, path);
    }
    return result;
}

// The same calls under their large-file names, which are the same on 64-bit Linux.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
// Programs built for 64-bit file offsets may call these names instead; without the aliases such
// calls would bypass the wrappers and be absent from the log.
int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));
ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset)
    __attribute__((alias("pwrite")));
int ftruncate64(int fd, off_t size) __attribute__((alias("ftruncate")));

}  // extern "C"

/*
 * Serves GDAL's file calls through two handlers that meet in one process-wide state. One strips
 * the prefix, forwards to the local file system, and leaves there the offset of reads of one
 * chosen name and the first failed write-side call; the other passes what is written to standard
 * output on to an OutputFile. Starting a read or a write watch installs both, so one of these must
 * come before GDAL opens a prefixed name. Ending a write watch lets go of the stream but keeps the
 * failure readable until the next one starts.
 */
#include "geodata/watched_files.h"

#include <cpl_vsi_virtual.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "io/output_file.h"

namespace tarvelin::geodata {

namespace {

constexpr const char* kStandardOutput = "/vsistdout/";

// The mutex guards everything but `position`, which is atomic so that progress can be polled
// without waiting for it.
struct WatchState {
    std::mutex mutex;  // GDAL may read and write from worker threads
    std::string watched;
    std::atomic<std::uint64_t> position{0};
    int failure = 0;
    OutputFile* stream = nullptr;
    bool streamOpened = false;
};

WatchState& State() {
    static WatchState state;
    return state;
}

// Keeps the first error only: ENOSPC followed by EIO on close stays ENOSPC. An errno of 0 becomes
// EIO, since 0 means that nothing failed.
void Latch(int errnum) {
    WatchState& state = State();
    const std::lock_guard lock(state.mutex);
    if (state.failure == 0) {
        state.failure = errnum != 0 ? errnum : EIO;
    }
}

// Points into `name` without copying, so `name` must start with the prefix. Its 12 characters go
// and the slash stays: "/vsitarvelin/data/a.csv" gives "/data/a.csv".
const char* Local(const char* name) { return name + kWatchedPrefix.size(); }

class WatchedHandle : public VSIVirtualHandle {
  public:
    // Takes ownership of `inner`.
    WatchedHandle(VSIVirtualHandle* inner, bool watchedRead)
        : inner_(inner), watchedRead_(watchedRead) {}

    int Seek(vsi_l_offset offset, int whence) override {
        // Cleared first, here and in the calls below, so that an error left over from earlier work
        // is not latched as the cause of this one.
        errno = 0;
        return Checked(inner_->Seek(offset, whence) != 0);
    }
    vsi_l_offset Tell() override { return inner_->Tell(); }
    size_t Read(void* buffer, size_t size, size_t count) override {
        const size_t read = inner_->Read(buffer, size, count);
        if (watchedRead_) {
            // Taken from the handle after the read, so it falls again when GDAL seeks back.
            // Relaxed order is enough, as no other data depends on this number.
            State().position.store(inner_->Tell(), std::memory_order_relaxed);
        }
        return read;
    }
    size_t Write(const void* buffer, size_t size, size_t count) override {
        errno = 0;
        const size_t wrote = inner_->Write(buffer, size, count);
        // Latches a short write, while GDAL still gets the true count.
        Checked(wrote != count);
        return wrote;
    }
    int Eof() override { return inner_->Eof(); }
    int Flush() override {
        errno = 0;
        return Checked(inner_->Flush() != 0);
    }
    int Close() override {
        errno = 0;
        return Checked(inner_->Close() != 0);
    }
    int Truncate(vsi_l_offset size) override {
        errno = 0;
        return Checked(inner_->Truncate(size) != 0);
    }

  private:
    static int Checked(bool failed) {
        if (failed) {
            Latch(errno);
        }
        return failed ? -1 : 0;
    }

    std::unique_ptr<VSIVirtualHandle> inner_;
    bool watchedRead_;
};

// Everything else goes to the local file system as it is.
class WatchedFilesystem : public VSIFilesystemHandler {
  public:
    VSIVirtualHandle* Open(const char* name, const char* access, bool setError,
                           CSLConstList options) override {
        VSIVirtualHandle* inner = local_->Open(Local(name), access, setError, options);
        if (inner == nullptr) {
            return nullptr;
        }
        WatchState& state = State();
        // Locked only after the local open, so a slow disk does not hold up other threads. The
        // full prefixed name is compared once, here: a handle opened before WatchReadsOf names its
        // file never reports.
        const std::lock_guard lock(state.mutex);
        return new WatchedHandle(inner, state.watched == name);
    }
    int Stat(const char* name, VSIStatBufL* info, int flags) override {
        return local_->Stat(Local(name), info, flags);
    }
    int Unlink(const char* name) override { return local_->Unlink(Local(name)); }
    int Mkdir(const char* name, long mode) override { return local_->Mkdir(Local(name), mode); }
    int Rmdir(const char* name) override { return local_->Rmdir(Local(name)); }
    char** ReadDirEx(const char* name, int maxFiles) override {
        return local_->ReadDirEx(Local(name), maxFiles);
    }
    int Rename(const char* from, const char* to) override {
        return local_->Rename(Local(from), Local(to));
    }
    int IsCaseSensitive(const char* name) override { return local_->IsCaseSensitive(Local(name)); }
    int SupportsSparseFiles(const char* name) override {
        return local_->SupportsSparseFiles(Local(name));
    }

  private:
    VSIFilesystemHandler* local_ = VSIFileManager::GetHandler("");
};

// A stream cannot go back: only a seek to where it stands succeeds.
class StreamHandle : public VSIVirtualHandle {
  public:
    explicit StreamHandle(OutputFile& stream) : stream_(stream) {}

    int Seek(vsi_l_offset offset, int whence) override {
        // After 500 bytes, SEEK_SET to 500 and SEEK_CUR or SEEK_END by 0 pass, as end and position
        // are the same; SEEK_SET to 0 latches ESPIPE.
        const bool here =
            (whence == SEEK_SET && offset == stream_.Size()) || (whence != SEEK_SET && offset == 0);
        if (!here) {
            Latch(ESPIPE);
        }
        return here ? 0 : -1;
    }
    vsi_l_offset Tell() override { return stream_.Size(); }
    size_t Read(void*, size_t, size_t) override { return 0; }
    size_t Write(const void* buffer, size_t size, size_t count) override {
        stream_.Write(buffer, size * count);
        return stream_.Failed() ? 0 : count;
    }
    int Eof() override { return 0; }
    // The stream stays open, as it belongs to whoever started the watch.
    int Close() override { return stream_.Failed() ? -1 : 0; }

  private:
    OutputFile& stream_;
};

class StreamFilesystem : public VSIFilesystemHandler {
  public:
    VSIVirtualHandle* Open(const char* name, const char* access, bool, CSLConstList) override {
        WatchState& state = State();
        const std::lock_guard lock(state.mutex);
        // A driver that writes a folder of files names its one file inside it (CSV's
        // "/vsistdout/points.csv"); a second file would be mixed into the same stream.
        if (state.stream == nullptr || state.streamOpened ||
            !std::string_view(name).starts_with(kStandardOutput) ||
            std::strchr(access, 'w') == nullptr) {
            errno = ENOENT;
            return nullptr;
        }
        // Stays set after the handle closes, so a later open within the same watch is refused too.
        state.streamOpened = true;
        return new StreamHandle(*state.stream);
    }
    int Stat(const char*, VSIStatBufL*, int) override {
        errno = ENOENT;
        return -1;
    }
};

WatchState& InstalledState() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        VSIFileManager::InstallHandler(std::string(kWatchedPrefix) + "/", new WatchedFilesystem);
        // Drivers know this name as a stream that cannot seek back; GDAL's own handler for it
        // would write to standard output only, and ignore its failures. Installing over it drops
        // GDAL's only pointer to that handler, so it is freed here (never the default handler).
        VSIFilesystemHandler* gdalsOwn = VSIFileManager::GetHandler(kStandardOutput);
        // GetHandler answers with the default handler for a prefix nobody claimed, so equality
        // means there is nothing to free. Both lookups must precede the install, which changes
        // what the name finds.
        VSIFilesystemHandler* fallback = VSIFileManager::GetHandler("");
        VSIFileManager::InstallHandler(kStandardOutput, new StreamFilesystem);
        if (gdalsOwn != fallback) {
            delete gdalsOwn;
        }
    });
    return State();
}

}  // namespace

// A relative "a.csv" would give "/vsitarvelina.csv", which misses the handler's prefix.
std::string WatchedName(const std::filesystem::path& absolute) {
    return std::string(kWatchedPrefix) + absolute.string();
}

void WatchReadsOf(const std::string& name) {
    WatchState& state = InstalledState();
    const std::lock_guard lock(state.mutex);
    state.watched = name;
    state.position = 0;
}

std::uint64_t WatchedReadOffset() { return State().position.load(std::memory_order_relaxed); }

// `stream` is borrowed and must outlive the handles GDAL opens on it.
void StartWriteWatch(OutputFile* stream) {
    WatchState& state = InstalledState();
    const std::lock_guard lock(state.mutex);
    state.failure = 0;
    state.stream = stream;
    state.streamOpened = false;
}

// Leaves `failure` alone, so LatchedWriteFailure still answers afterwards.
void EndWriteWatch() {
    WatchState& state = State();
    const std::lock_guard lock(state.mutex);
    state.stream = nullptr;
}

int LatchedWriteFailure() {
    WatchState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.failure;
}

}  // namespace tarvelin::geodata

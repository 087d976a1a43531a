#include "geodata/read_watch.h"

#include <cpl_vsi_virtual.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>

namespace tarvelin::geodata {

namespace {

constexpr std::string_view kPrefix = "/vsitarvelinread";

struct ReadState {
    std::mutex mutex;  // guards `watched`
    std::string watched;
    std::atomic<std::uint64_t> position{0};
};

ReadState& State() {
    static ReadState state;
    return state;
}

const char* Local(const char* name) { return name + kPrefix.size(); }

class PositionHandle : public VSIVirtualHandle {
  public:
    PositionHandle(VSIVirtualHandle* inner, bool watched) : inner_(inner), watched_(watched) {}

    int Seek(vsi_l_offset offset, int whence) override { return inner_->Seek(offset, whence); }
    vsi_l_offset Tell() override { return inner_->Tell(); }
    size_t Read(void* buffer, size_t size, size_t count) override {
        const size_t read = inner_->Read(buffer, size, count);
        if (watched_) {
            State().position.store(inner_->Tell(), std::memory_order_relaxed);
        }
        return read;
    }
    size_t Write(const void* buffer, size_t size, size_t count) override {
        return inner_->Write(buffer, size, count);
    }
    int Eof() override { return inner_->Eof(); }
    int Flush() override { return inner_->Flush(); }
    int Close() override { return inner_->Close(); }

  private:
    std::unique_ptr<VSIVirtualHandle> inner_;
    bool watched_;
};

// Everything goes to the local file system as it is; only the reads of the watched file are
// followed.
class PositionFilesystem : public VSIFilesystemHandler {
  public:
    VSIVirtualHandle* Open(const char* name, const char* access, bool setError,
                           CSLConstList options) override {
        VSIVirtualHandle* inner = local_->Open(Local(name), access, setError, options);
        if (inner == nullptr) {
            return nullptr;
        }
        ReadState& state = State();
        const std::lock_guard lock(state.mutex);
        return new PositionHandle(inner, state.watched == name);
    }
    int Stat(const char* name, VSIStatBufL* info, int flags) override {
        return local_->Stat(Local(name), info, flags);
    }
    char** ReadDirEx(const char* name, int maxFiles) override {
        return local_->ReadDirEx(Local(name), maxFiles);
    }
    int IsCaseSensitive(const char* name) override { return local_->IsCaseSensitive(Local(name)); }

  private:
    VSIFilesystemHandler* local_ = VSIFileManager::GetHandler("");
};

}  // namespace

std::string WatchedReadPath(const std::filesystem::path& absolute) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        VSIFileManager::InstallHandler(std::string(kPrefix) + "/", new PositionFilesystem);
    });
    ReadState& state = State();
    const std::lock_guard lock(state.mutex);
    state.watched = std::string(kPrefix) + absolute.string();
    state.position = 0;
    return state.watched;
}

std::string InUserNames(std::string message, const std::filesystem::path& shown) {
    std::error_code failure;
    const std::string absolute = std::filesystem::absolute(shown, failure).string();
    if (failure || absolute.empty()) {
        return message;
    }
    // The watched name holds the absolute one: it goes first.
    for (const std::string& name : {std::string(kPrefix) + absolute, absolute}) {
        for (std::size_t at = message.find(name); at != std::string::npos;
             at = message.find(name, at + shown.native().size())) {
            message.replace(at, name.size(), shown.native());
        }
    }
    return message;
}

bool IsWatchedRead(const char* name) { return std::string_view(name).starts_with(kPrefix); }

std::uint64_t WatchedReadPosition() { return State().position.load(std::memory_order_relaxed); }

}  // namespace tarvelin::geodata

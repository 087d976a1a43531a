#include "io/stale_temporaries.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

namespace tarvelin {

namespace {

bool ProcessIsGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    const auto parent = path.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

// Appended piece by piece: GCC 12 takes `"." + string` for an overlapping copy (-Wrestrict).
std::string TemporaryPrefix(std::string_view name, std::string_view tag) {
    std::string prefix = ".";
    prefix += name;
    prefix += tag;
    return prefix;
}

void RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view prefix,
                            const std::function<bool(std::string_view rest)>& restFits) {
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) {
            continue;
        }
        long pid = 0;
        const char* end = name.data() + name.size();
        const auto parsed = std::from_chars(name.data() + prefix.size(), end, pid);
        if (parsed.ec == std::errc() && parsed.ptr != name.data() + prefix.size() &&
            restFits(std::string_view(parsed.ptr, end)) &&
            (pid == ::getpid() || ProcessIsGone(pid))) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

}  // namespace tarvelin

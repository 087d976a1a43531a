/*
 * Builds and recognises the names of temporaries, and deletes those whose process is gone.
 * TemporaryStem() puts the process id into the name and TemporaryOwner() reads it back for the
 * removal functions. Both rely on kTag, so changing it would leave files with the old tag
 * unrecognised.
 */
#include "io/stale_temporaries.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace tarvelin {

namespace {

constexpr std::string_view kTag = ".tarvelin-";

// Signal 0 delivers nothing and only tests for the process. Another user's live process fails with
// EPERM, so only ESRCH counts as gone.
bool ProcessIsGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    const auto parent = path.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

std::string TemporaryStem(std::string_view name, long pid) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, pid).ptr;
    std::string stem = ".";
    stem += name;
    stem += kTag;
    stem.append(digits, end);
    return stem;
}

long TemporaryOwner(std::string_view filename) {
    if (!filename.starts_with('.')) {
        return 0;
    }
    // The last tag: a target's own name may hold one.
    for (std::size_t at = filename.rfind(kTag); at != std::string_view::npos && at > 0;
         at = filename.rfind(kTag, at - 1)) {
        const char* digits = filename.data() + at + kTag.size();
        const char* end = filename.data() + filename.size();
        long pid = 0;
        const auto parsed = std::from_chars(digits, end, pid);
        // The number has to run to the end or to a dot: ".a.tarvelin-42.tmp" gives 42, while
        // ".a.tarvelin-42x" gives 0 once no earlier tag fits.
        if (parsed.ec == std::errc() && parsed.ptr != digits && pid > 0 &&
            (parsed.ptr == end || *parsed.ptr == '.')) {
            return pid;
        }
    }
    return 0;
}

void RemoveStaleTemporaries(const std::filesystem::path& folder) {
    RemoveStaleTemporariesOf(folder, {});
}

void RemoveStaleTemporariesOf(const std::filesystem::path& folder, std::string_view name) {
    // An empty name gives an empty prefix, which every filename matches; "a" limits the search to
    // ".a.tarvelin-".
    const std::string prefix = name.empty() ? "" : "." + std::string(name) + std::string(kTag);
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        const std::string filename = entry.path().filename().string();
        const long pid = filename.starts_with(prefix) ? TemporaryOwner(filename) : 0;
        if (pid != 0 && pid != ::getpid() && ProcessIsGone(pid)) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

}  // namespace tarvelin

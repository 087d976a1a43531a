/*
 * Gives a source the prefixed name that puts its reads under the watch, and turns such names back
 * into the user's own in messages.
 */
#include "geodata/read_watch.h"

#include <string_view>
#include <system_error>

#include "geodata/watched_files.h"

namespace tarvelin::geodata {

std::string WatchedReadPath(const std::filesystem::path& absolute) {
    std::string name = WatchedName(absolute);
    WatchReadsOf(name);
    return name;
}

std::string InUserNames(std::string message, const std::filesystem::path& shown) {
    std::error_code failure;
    // A relative `shown` is resolved against the current folder, which must still be the one it
    // was opened from.
    const std::string absolute = std::filesystem::absolute(shown, failure).string();
    if (failure || absolute.empty()) {
        return message;
    }
    // The watched name holds the absolute one: it goes first.
    for (const std::string& name : {WatchedName(absolute), absolute}) {
        // The search resumes behind the inserted text: an absolute `shown` equals the name it
        // replaces and would otherwise be found again forever.
        for (std::size_t at = message.find(name); at != std::string::npos;
             at = message.find(name, at + shown.native().size())) {
            message.replace(at, name.size(), shown.native());
        }
    }
    return message;
}

bool IsWatchedRead(const char* name) { return std::string_view(name).starts_with(kWatchedPrefix); }

std::uint64_t WatchedReadPosition() { return WatchedReadOffset(); }

}  // namespace tarvelin::geodata

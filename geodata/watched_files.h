#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvelin {
class OutputFile;
}

namespace tarvelin::geodata {

// The one file handler of the program's own in GDAL: every name under kWatchedPrefix is the
// local file system's name that follows it, reached through handles with a read hook (how far
// the watched source was read, for progress) and write hooks (the first failed write, flush,
// seek, truncation or close is latched, as GDAL's writers ignore short writes). It also stands
// for "/vsistdout/", as a stream that reaches the OutputFile given. The handlers are installed
// with the first use; one read and one write watch at a time.
inline constexpr std::string_view kWatchedPrefix = "/vsitarvelin";

// The name under which GDAL reaches `absolute` through the handler.
std::string WatchedName(const std::filesystem::path& absolute);

// Follows the reads of `name` (a WatchedName) from now on, from position 0.
void WatchReadsOf(const std::string& name);
// The offset the latest read of the watched file reached.
std::uint64_t WatchedReadOffset();

// Starts a write watch: no failure latched, "/vsistdout/" reaching `stream` (null: nothing).
void StartWriteWatch(OutputFile* stream);
void EndWriteWatch();
// The errno of the first failure the write watch latched, 0 for none.
int LatchedWriteFailure();

}  // namespace tarvelin::geodata

#pragma once

#include <filesystem>
#include <string>

#include "core/status.h"

namespace tarvelin {
class OutputFile;
}

namespace tarvelin::geodata {

// GDAL's writers ignore short writes, so a full disk would pass for success. While a watch
// lives, the files GDAL writes under LocalPath() names reach the local file system through the
// handles of watched_files.h, which latch the first failed write, flush, seek, truncation or
// close; and "/vsistdout/" (or the one file a driver names under it) reaches the stream given
// (standard output, a FIFO or a device), through its OutputFile, which latches its own errors.
// One watch at a time.
class WriteWatch {
  public:
    explicit WriteWatch(OutputFile* stream = nullptr);
    ~WriteWatch();
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;

    // The name under which GDAL writes `path` through the watch.
    static std::string LocalPath(const std::filesystem::path& path);
    // The outcome of writing `out` that GDAL gave as `written`, with the first failure the
    // watch saw in its place: that is the cause (a full disk), where GDAL's own words for what
    // followed from it are not ("disk I/O error", "unknown reason").
    Status Reasoned(Status written, const std::filesystem::path& out) const;
};

}  // namespace tarvelin::geodata

/*
 * Ties the write watch to an object's lifetime and lets a latched failure replace the reported
 * outcome, even a success.
 */
#include "geodata/watched_writes.h"

#include "geodata/watched_files.h"
#include "io/file_io.h"

namespace tarvelin::geodata {

WriteWatch::WriteWatch(OutputFile* stream) { StartWriteWatch(stream); }

WriteWatch::~WriteWatch() { EndWriteWatch(); }

std::string WriteWatch::LocalPath(const std::filesystem::path& path) {
    // Made absolute first, because WatchedName puts the prefix directly before the path.
    return WatchedName(std::filesystem::absolute(path));
}

Status WriteWatch::Reasoned(Status written, const std::filesystem::path& out) const {
    if (const int failure = LatchedWriteFailure(); failure != 0) {
        return FileFailure("Cannot write", out, failure);
    }
    return written;
}

}  // namespace tarvelin::geodata

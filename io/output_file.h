#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/status.h"
#include "io/buffered_writer.h"
#include "io/output_place.h"

namespace tarvelin {

// Every output of the program goes through this writer. A regular file is written to a
// nameless temporary file in the target's folder and put in place by rename only in Commit(),
// after flushing and syncing it (and the folder after the rename), so a failure or a kill
// leaves the previous target as it was. A FIFO, a character device and `-` (standard output)
// are written as the streams they are: no temporary, no rename, and never replaced. Links are
// followed as ResolveOutput says. The first error is latched: later writes do nothing and
// Commit() reports it.
class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // abandons an uncommitted file

    // Also settles the target's folder first (see SettleFolder).
    Status Open(const std::filesystem::path& target);
    void Write(const void* data, std::size_t size) {
        if (fd_ >= 0) {
            writer_.Write(data, size);
        }
    }
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Replaces bytes written before, from `offset` on: room a format keeps near the start for
    // what it knows only at the end. A file only; a stream cannot go back.
    void Overwrite(std::uint64_t offset, std::string_view bytes);
    // Bytes written so far, whether or not they reached the file yet.
    std::uint64_t Size() const { return writer_.Size(); }
    bool Failed() const { return !status_ || writer_.Error() != 0; }
    // Finish() then Place(). Callers with several outputs finish them all and place them as
    // one FileSet.
    Status Commit();
    // Flushes, syncs and closes the temporary file and gives it a name beside the target.
    Status Finish();
    // Renames the finished file over the target and syncs the folder.
    Status Place();
    void Abandon();

    const OutputPlace& Target() const { return place_; }
    // The finished file's name until it is placed; empty for a stream.
    const std::filesystem::path& TemporaryPath() const { return linkedName_; }
    // The finished file now belongs to a FileSet, which places it.
    void HandedOver() { linkedName_.clear(); }

  private:
    void Fail(std::string_view what, int errnum);

    int fd_ = -1;
    OutputPlace place_;
    std::filesystem::path given_;       // as the caller named it, for messages
    std::filesystem::path linkedName_;  // set once the temporary file has a name
    BufferedWriter writer_{std::size_t{1} << 18};
    Status status_;
};

}  // namespace tarvelin

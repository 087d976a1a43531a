#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "io/read_descriptor.h"

namespace tarvelin {

// Id, longitude, latitude, type, speed, direction mode, heading. Kept across the lines of one
// job run: a line overwrites only the slots it fills.
using FieldSlots = std::array<std::string, 7>;

enum Slot : std::size_t { kId, kLonit, kLatit, kType, kSpeet, kMode, kAngle };

// Fills the slots from one line; never fails. Fields after the seventh are ignored, and a
// trailing comma assigns nothing.
void SplitLine(std::string_view line, FieldSlots& slots);

// Slot 0 is exactly "IDX": both jobs skip the line.
bool IsHeaderLine(const FieldSlots& slots);

// Streams a point list one line at a time. Lines end with LF or CR LF; every other byte is data.
// A UTF-8 byte-order mark at the very start is not part of the first line.
class PointFileReader {
  public:
    // On failure `error` names the file (as `shownAs` when given) and the system's reason.
    // Reads nothing yet, so a pipe whose writer is silent holds up only the first ReadLine.
    bool Open(const std::filesystem::path& path, std::string& error,
              const std::filesystem::path& shownAs = {});
    // See ReadDescriptor::StopOn.
    void StopOn(const StopSignal* stop) { file_.StopOn(stop); }
    std::uint64_t Length() const { return length_; }
    // Bytes taken by the lines read so far, their ends and a byte-order mark included.
    std::uint64_t BytesRead() const { return consumed_; }
    // False at end of file or on a read error (see Failed()).
    bool ReadLine(std::string& line);
    // Set when reading stopped on an error rather than at the end; `Error()` says why.
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

  private:
    void SkipByteOrderMark();
    // False at end of file or on an error.
    bool Fill();

    ReadDescriptor file_;
    std::uint64_t length_ = 0;
    std::string buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t consumed_ = 0;
    bool begun_ = false;
    bool atEnd_ = false;
    std::string error_;
};

}  // namespace tarvelin

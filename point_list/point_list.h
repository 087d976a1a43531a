#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/status.h"
#include "io/read_descriptor.h"
#include "point_list/slots.h"

namespace tarvelin {

// Fills the slots from one line; never fails. Fields after the seventh are ignored, and a
// trailing comma assigns nothing. Returns how many slots, from the first, the line filled.
std::size_t SplitLine(std::string_view line, FieldViews& slots);
void SplitLine(std::string_view line, FieldSlots& slots);

FieldViews ViewsOf(const FieldSlots& slots);

// Appends the line, LF included, that SplitLine reads back as exactly these seven slots
// whatever the lines before it left in them: the slots joined by commas, and one comma more
// where the last slot is empty or ends with a CR (which a line's end would otherwise take or
// leave unassigned). `slots` holds no LF or comma, as slots read from a list never do.
void AppendPointLine(const FieldViews& slots, std::string& out);

// Slot 0 (`id`) is exactly "IDX", the header line's first field: both jobs skip the line.
bool IsHeaderLine(std::string_view id);

// A line far longer than a point's: the sign of a file that is no point list (a disk image, a
// file of NUL bytes), which the jobs still read as one, whole.
inline constexpr std::uint64_t kLongLineBytes = std::uint64_t{1} << 20;

// The first line longer than kLongLineBytes that a reading met; `number` 0 while there is none.
struct LongLine {
    std::uint64_t number = 0;  // from 1
    std::uint64_t length = 0;  // in bytes, without the line end
};

// Streams a point list one line at a time. Lines end with LF or CR LF; every other byte is data.
// A UTF-8 byte-order mark at the very start is not part of the first line.
class PointFileReader {
  public:
    // A failure names the file (as `shownAs` when given) and the system's reason. Reads nothing
    // yet, so a pipe whose writer is silent holds up only the first ReadLine.
    Status Open(const std::filesystem::path& path, const std::filesystem::path& shownAs = {});
    // See ReadDescriptor::StopOn.
    void StopOn(const StopSignal* stop) { file_.StopOn(stop); }
    std::uint64_t Length() const { return length_; }
    // Bytes taken by the lines read so far, their ends and a byte-order mark included.
    std::uint64_t BytesRead() const { return consumed_; }
    // The next line, as a view into the reader's buffer, which lasts until the buffer moves:
    // only a ReadLine that LineWaiting() did not just answer true can move it. False at end of
    // file or on a read error (see ReadStatus()).
    bool ReadLine(std::string_view& line);
    // Whether the next line lies whole in the buffer already, so that reading it keeps every
    // view handed out so far.
    bool LineWaiting();
    // Failed when reading stopped on an error rather than at the end, saying why.
    const Status& ReadStatus() const { return status_; }
    // The first over-long line read is noted in `*note` too, unless it holds one already.
    void NoteLongLineIn(LongLine* note) { note_ = note; }

  private:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    void SkipByteOrderMark();
    // False at end of file or on an error.
    bool Fill();
    void Count(std::string_view line);

    ReadDescriptor file_;
    std::uint64_t length_ = 0;
    std::string buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t newline_ = kNotFound;  // of the line at begin_, once LineWaiting() found it
    std::uint64_t consumed_ = 0;
    std::uint64_t lines_ = 0;
    LongLine* note_ = nullptr;
    bool begun_ = false;
    bool atEnd_ = false;
    Status status_;
};

}  // namespace tarvelin

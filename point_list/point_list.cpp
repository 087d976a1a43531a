/*
 * Reads text files line by line through one growing buffer, and splits and writes lines of
 * comma-separated fields. Open() comes first; ReadLine() then skips a byte order mark once, looks
 * for the next LF and calls Fill() while none is there. The bytes from begin_ to end_ are those
 * read but not yet handed out, and newline_ remembers an LF already found among them. Lines are
 * views into the buffer, so the next ReadLine() may overwrite them; SplitLine()'s views share that
 * lifetime.
 */
#include "point_list/point_list.h"

#include <algorithm>
#include <cstring>

namespace tarvelin {

namespace {
constexpr std::size_t kReadChunk = 1 << 16;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

// Returns how many slots were filled and leaves the others untouched. "a,,b" fills three, the
// middle one empty, but "a," fills one, since nothing follows the comma. Fields beyond the last
// slot are dropped.
std::size_t SplitLine(std::string_view line, FieldViews& slots) {
    const char* start = line.data();
    const char* const end = start + line.size();
    std::size_t index = 0;
    while (index < slots.size() && start < end) {
        const auto* comma = static_cast<const char*>(
            std::memchr(start, ',', static_cast<std::size_t>(end - start)));
        const char* const fieldEnd = comma != nullptr ? comma : end;
        slots[index++] = std::string_view(start, static_cast<std::size_t>(fieldEnd - start));
        if (comma == nullptr) {
            break;
        }
        start = comma + 1;
    }
    return index;
}

void SplitLine(std::string_view line, FieldSlots& slots) {
    FieldViews fields;
    const std::size_t filled = SplitLine(line, fields);
    // Only filled slots are assigned; the rest keep the text they held before the call.
    for (std::size_t index = 0; index < filled; ++index) {
        slots[index].assign(fields[index]);
    }
}

// The views point into the given slots and hold only while those live unchanged.
FieldViews ViewsOf(const FieldSlots& slots) {
    FieldViews views;
    std::copy(slots.begin(), slots.end(), views.begin());
    return views;
}

void AppendPointLine(const FieldViews& slots, std::string& out) {
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if (slot > 0) {
            out += ',';
        }
        // A slot never filled views no data at all, which memcpy may not be given.
        if (!slots[slot].empty()) {
            out.append(slots[slot]);
        }
    }
    const std::string_view last = slots.back();
    // The extra comma closes a last field that would be lost on reading back. An empty one would
    // not be counted by SplitLine(), and a CR at its end would be taken by ReadLine() as part of
    // the line end.
    if (last.empty() || last.ends_with('\r')) {
        out += ',';
    }
    out += '\n';
}

bool IsHeaderLine(std::string_view id) { return id == kSlots[kId].header; }

Status PointFileReader::Open(const std::filesystem::path& path,
                             const std::filesystem::path& shownAs) {
    if (Status opened = file_.Open(path, shownAs); !opened) {
        return opened;
    }
    const struct stat& info = file_.Info();
    // Only a regular file has a size known in advance; for a pipe the length stays 0.
    length_ = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    buffer_.resize(kReadChunk);
    return {};
}

void PointFileReader::SkipByteOrderMark() {
    begun_ = true;
    // The mark is not part of the first line; a pipe may deliver it a byte at a time.
    while (end_ < kByteOrderMark.size() && Fill()) {
    }
    if (std::string_view(buffer_.data(), end_).starts_with(kByteOrderMark)) {
        begin_ = kByteOrderMark.size();
        // The mark counts as consumed, so that the bytes consumed add up to those read from the
        // file.
        consumed_ = kByteOrderMark.size();
    }
}

// False means the end or a failure, and status_ tells which. Both last: later calls don't read
// again.
bool PointFileReader::Fill() {
    if (atEnd_ || !status_) {
        return false;
    }
    // Moving the unread bytes to the front shifts offsets, so newline_ must not be set when this
    // is called. ReadLine() keeps to that by filling only when no LF is waiting.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // Makes room for a full chunk after the unread bytes, so a line longer than the buffer makes
    // it grow.
    if (buffer_.size() - end_ < kReadChunk) {
        buffer_.resize(end_ + kReadChunk);
    }
    const Result<std::size_t> got = file_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (!got) {
        status_ = got.Failure();
        return false;
    }
    if (*got == 0) {
        atEnd_ = true;
        return false;
    }
    end_ += *got;
    return true;
}

bool PointFileReader::LineWaiting() {
    // An LF found earlier is kept until ReadLine() takes its line, so asking again costs no second
    // search.
    if (newline_ == kNotFound && begun_) {
        const void* found = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_);
        if (found != nullptr) {
            newline_ = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
        }
    }
    return newline_ != kNotFound;
}

bool PointFileReader::ReadLine(std::string_view& line) {
    if (!begun_) {
        SkipByteOrderMark();
    }
    if (!LineWaiting()) {
        // Only the bytes not searched yet are searched after a Fill(), which moves the line to
        // the front of the buffer.
        for (;;) {
            const std::size_t pending = end_ - begin_;
            if (!Fill()) {
                // After a failure the partial line is held back. With nothing pending, the file
                // ended in LF or was empty, and no extra empty line is given.
                if (!status_ || begin_ == end_) {
                    return false;
                }
                // The last line has no LF; a CR at the very end belongs to it.
                line = std::string_view(buffer_.data() + begin_, end_ - begin_);
                consumed_ += end_ - begin_;
                begin_ = end_;
                Count(line);
                return true;
            }
            // begin_ must be read again here, as Fill() may have set it to 0; pending is the part
            // already searched.
            const std::size_t scanned = begin_ + pending;
            if (const void* found = std::memchr(buffer_.data() + scanned, '\n', end_ - scanned)) {
                newline_ =
                    static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
                break;
            }
        }
    }
    std::size_t lineEnd = newline_;
    // Takes off one CR at most, and looks only inside this line: an empty line has no byte before
    // its LF to test.
    if (lineEnd > begin_ && buffer_[lineEnd - 1] == '\r') {
        --lineEnd;
    }
    line = std::string_view(buffer_.data() + begin_, lineEnd - begin_);
    // Counts the line end too: "abcd" with CR LF gives a line of 4 bytes and consumes 6.
    consumed_ += newline_ + 1 - begin_;
    begin_ = newline_ + 1;
    newline_ = kNotFound;
    Count(line);
    return true;
}

void PointFileReader::Count(std::string_view line) {
    ++lines_;
    // Only the first long line is noted: lines_ is raised before, so the number stored is no
    // longer 0.
    if (note_ != nullptr && note_->number == 0 && line.size() > kLongLineBytes) {
        *note_ = {lines_, line.size()};
    }
}

}  // namespace tarvelin

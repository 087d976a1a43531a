/*
 * Turns the bytes of a point list into lines, and lines into field slots. ReadLine() searches the
 * unread part of buffer_, from begin_ to end_, for a LF and calls Fill() when there is none.
 * Fill() moves that part to the front and appends another read. SplitLine() works on a finished
 * line and cuts it at its commas.
 */
#include "io/point_list.h"

#include <cstring>

namespace tarvelin {

namespace {
constexpr std::size_t kReadChunk = 1 << 16;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

// An empty field clears its slot, while slots past the line's end keep their old text: "A,,5" sets
// slot 0 to "A", slot 1 to empty and slot 2 to "5", and leaves slots 3 to 6 alone.
void SplitLine(std::string_view line, FieldSlots& slots) {
    std::size_t start = 0;
    for (std::size_t index = 0; index < slots.size() && start < line.size(); ++index) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            slots[index].assign(line.substr(start));
            return;
        }
        slots[index].assign(line.substr(start, comma - start));
        start = comma + 1;
    }
}

bool IsHeaderLine(const FieldSlots& slots) { return slots[kId] == "IDX"; }

bool PointFileReader::Open(const std::filesystem::path& path, std::string& error,
                           const std::filesystem::path& shownAs) {
    if (!file_.Open(path, error, shownAs)) {
        return false;
    }
    const struct stat& info = file_.Info();
    length_ = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    buffer_.resize(kReadChunk);
    return true;
}

void PointFileReader::SkipByteOrderMark() {
    begun_ = true;
    // The mark is not part of the first line; a pipe may deliver it a byte at a time.
    while (end_ < kByteOrderMark.size() && Fill()) {
    }
    // Without a full mark begin_ stays 0, so the bytes already buffered are read as part of the
    // first line.
    if (std::string_view(buffer_.data(), end_).starts_with(kByteOrderMark)) {
        begin_ = kByteOrderMark.size();
        consumed_ = kByteOrderMark.size();
    }
}

bool PointFileReader::Fill() {
    if (atEnd_ || Failed()) {
        return false;
    }
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // Leaves room for a whole chunk, so a long line makes the buffer grow: 65536 pending bytes
    // without a LF resize it to 131072.
    if (buffer_.size() - end_ < kReadChunk) {
        buffer_.resize(end_ + kReadChunk);
    }
    const ssize_t got = file_.Read(buffer_.data() + end_, buffer_.size() - end_, error_);
    if (got <= 0) {
        atEnd_ = got == 0;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
}

bool PointFileReader::ReadLine(std::string& line) {
    if (!begun_) {
        SkipByteOrderMark();
    }
    std::size_t scanned = begin_;
    for (;;) {
        const void* found = std::memchr(buffer_.data() + scanned, '\n', end_ - scanned);
        if (found != nullptr) {
            const auto newline =
                static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data());
            std::size_t lineEnd = newline;
            // The bound on begin_ keeps an empty line from looking at a byte before its own start.
            if (lineEnd > begin_ && buffer_[lineEnd - 1] == '\r') {
                --lineEnd;
            }
            line.assign(buffer_.data() + begin_, lineEnd - begin_);
            // Counts the line end too: "ab" with CR LF yields two bytes of text but adds 4.
            consumed_ += newline + 1 - begin_;
            begin_ = newline + 1;
            return true;
        }
        // Keep the scanned part: Fill() moves the line to the front of the buffer.
        const std::size_t pending = end_ - begin_;
        if (!Fill()) {
            if (Failed() || begin_ == end_) {
                return false;
            }
            // The last line has no LF; a CR at the very end belongs to it.
            line.assign(buffer_.data() + begin_, end_ - begin_);
            consumed_ += end_ - begin_;
            begin_ = end_;
            return true;
        }
        // Only new bytes are searched. Fill() has moved the line, so the position is rebuilt from
        // its length: with begin_ 10 and end_ 50 before, the search resumes at 40.
        scanned = begin_ + pending;
    }
}

}  // namespace tarvelin

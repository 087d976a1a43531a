/*
 * Gives fuzz targets a scratch folder, whole-file reads and writes that abort on failure, and a
 * plain second reading of the point-list rules. ReferencePoints cuts the bytes with
 * ReferenceLines, runs each line through ReferenceSplit and keeps the slots, while the two number
 * functions share NumberSpan and so agree on where a number ends. ScratchFolder makes its folder
 * on the first call and returns the same path from then on.
 */
#include "fuzz/fuzz_support.h"

#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <utility>

#include "core/quoted_text.h"

namespace tarvelin::fuzz {

void Require(bool ok, std::string_view what) {
    if (!ok) {
        // A string_view need not end in a NUL, so its length goes along as the precision, which
        // printf takes as an int.
        std::fprintf(stderr, "check failed: %.*s\n", static_cast<int>(what.size()), what.data());
        std::abort();
    }
}

const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        std::error_code ignored;
        const std::filesystem::path shm = "/dev/shm";
        const auto base = std::filesystem::is_directory(shm, ignored)
                              ? shm
                              : std::filesystem::temp_directory_path();
        // mkdtemp writes the final name over the six X's in place, so this has to be a mutable
        // string, and it holds the real path afterwards.
        std::string pattern = (base / "tarvelin-fuzz-XXXXXX").string();
        Require(mkdtemp(pattern.data()) != nullptr, "cannot make the scratch folder");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

std::string NoPointWarning(const std::filesystem::path& points) {
    return messages::kNoPointBefore + QuotedText(points.string(), ForeignBytes::kEscaped) +
           messages::kNoPointAfter;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings a late write error, such as a full disk, into the stream's state while
    // it can still be checked; the destructor would swallow it.
    Require(static_cast<bool>(out.flush()), "cannot write a scratch file");
}

std::string ReadBytes(const std::filesystem::path& path) {
    // In one piece: the package's megabyte of filler, read a byte at a time, would dominate.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Require(static_cast<bool>(in), "cannot read an output file");
    // The stream was opened at its end, so the position is the file's size.
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(in), "cannot read an output file");
    return bytes;
}

bool SameBytes(const std::filesystem::path& path, std::string_view expected) {
    static std::string bytes;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Require(static_cast<bool>(in), "cannot read an output file");
    // Resizing keeps the capacity but sets the length to this file's, so leftovers of a longer
    // earlier file never enter the comparison.
    bytes.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(in), "cannot read an output file");
    return bytes == expected;
}

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Where the longest prefix of the form  [space*] [sign] digits [. digits] [e [sign] digits]  with
// at least one mantissa digit lies, without the leading space; both 0 when there is no number.
std::pair<std::size_t, std::size_t> NumberSpan(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    const std::size_t begin = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // Digits on both sides of the point count together, so "5." and ".5" are numbers while "." and
    // "+" are not.
    std::size_t mantissaDigits = 0;
    for (; i < text.size() && Digit(text[i]); ++i) {
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && Digit(text[i]); ++i) {
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return {0, 0};
    }
    // An exponent counts only with a digit of its own: "12e+3" ends at 5, but "12e+" ends at 2,
    // before the e.
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        const std::size_t digitsFrom = j;
        while (j < text.size() && Digit(text[j])) {
            ++j;
        }
        if (j > digitsFrom) {
            end = j;
        }
    }
    // Both are offsets into the whole text: " -1.5e3x" gives {1, 7}.
    return {begin, end};
}

}  // namespace

std::size_t ReferenceNumberLength(const std::string& text) { return NumberSpan(text).second; }

double ReferenceDecimal(const std::string& text) {
    // A C locale of its own keeps the decimal point a '.' whatever locale the process has set; it
    // is made once and kept.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    const auto [begin, end] = NumberSpan(text);
    // Only the span reaches strtod, which by itself accepts more: "0x10" is cut to "0" and gives
    // 0, not 16, and "inf" has no span and gives 0.
    return end == 0 ? 0.0 : strtod_l(text.substr(begin, end - begin).c_str(), nullptr, c);
}

std::vector<std::string> ReferenceLines(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    std::vector<std::string> lines;
    std::string current;
    for (const char c : bytes) {
        if (c == '\n') {
            // Only the one carriage return right before the line feed goes: "a\r\r\n" gives "a\r".
            if (!current.empty() && current.back() == '\r') {
                current.pop_back();
            }
            lines.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // An unended last line counts and keeps its carriage return, while a final line feed adds no
    // empty line: "a\n\nb\r" gives "a", "" and "b\r".
    if (!current.empty()) {
        lines.push_back(current);
    }
    return lines;
}

void ReferenceSplit(std::string_view line, std::array<std::string, 7>& slots) {
    std::vector<std::string> fields;
    std::string field;
    for (const char c : line) {
        if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    // A trailing comma ends the line without assigning the empty field after it.
    if (!line.empty() && line.back() != ',') {
        fields.push_back(field);
    }
    // Fields past the seventh are ignored, and slots the line does not reach keep their old text:
    // "9,," sets the first slot to "9", empties the second and leaves the third alone.
    for (std::size_t i = 0; i < fields.size() && i < slots.size(); ++i) {
        slots[i] = fields[i];
    }
}

std::vector<std::array<std::string, 7>> ReferencePoints(std::string_view bytes) {
    std::vector<std::array<std::string, 7>> points;
    // Declared outside the loop because values carry over from line to line. A header line fills
    // the slots too before it is dropped, and an empty line after a point repeats that point.
    std::array<std::string, 7> slots;
    for (const auto& line : ReferenceLines(bytes)) {
        ReferenceSplit(line, slots);
        if (slots[0] != "IDX") {
            points.push_back(slots);
        }
    }
    return points;
}

}  // namespace tarvelin::fuzz

/*
 * Cuts the text to the limit first, then walks what is left from the front, one byte or one whole
 * UTF-8 character at a time, escaping into a new string.
 */
#include "core/quoted_text.h"

#include <fmt/format.h>

#include <iterator>

#include "core/utf8.h"

namespace tarvelin {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::string QuotedText(std::string_view text, ForeignBytes foreign, std::size_t limit) {
    const std::size_t length = text.size();
    if (length > limit) {
        std::size_t cut = limit;
        // Three steps back are enough, since a UTF-8 character has at most three continuation
        // bytes. With a limit of 4, "abc" followed by E2 82 AC is cut at 3, because byte 4 is
        // 0x82.
        for (std::size_t back = 0;
             back < 3 && cut > 0 && IsContinuation(static_cast<unsigned char>(text[cut])); ++back) {
            --cut;
        }
        text = text.substr(0, cut);
    }
    std::string quoted = "\"";
    while (!text.empty()) {
        const char c = text.front();
        const auto byte = static_cast<unsigned char>(c);
        std::size_t taken = 1;
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            fmt::format_to(std::back_inserter(quoted), "\\x{:02x}", byte);
        } else if (byte < 0x80 || foreign == ForeignBytes::kAsTheyAre) {
            // Under kAsTheyAre, bytes from 0x80 up are copied singly, so a valid sequence still
            // comes out whole.
            quoted += c;
        } else if (const std::size_t character = Utf8SequenceLength(text); character > 0) {
            quoted.append(text.substr(0, character));
            taken = character;
        } else {
            fmt::format_to(std::back_inserter(quoted), "\\x{:02x}", byte);
        }
        text.remove_prefix(taken);
    }
    quoted += '"';
    if (length > limit) {
        fmt::format_to(std::back_inserter(quoted), "... ({} bytes)", length);
    }
    return quoted;
}

}  // namespace tarvelin

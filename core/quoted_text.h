#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvelin {

// What QuotedText does with bytes that are not part of a valid UTF-8 sequence.
enum class ForeignBytes {
    kAsTheyAre,  // a point list's texts, which may be in the devices' code page
    kEscaped,    // a file name: a terminal would show it garbled or not at all
};

// Between double quotes, with control bytes (as \xNN), quotes and backslashes escaped, so that
// no text read from outside can move the cursor or hide part of a report. A text longer than
// `limit` bytes is cut there (not inside a UTF-8 character), followed by "..." and its length
// in bytes.
std::string QuotedText(std::string_view text, ForeignBytes foreign = ForeignBytes::kAsTheyAre,
                       std::size_t limit = std::string_view::npos);

}  // namespace tarvelin

/*
 * Turns a point's mode and angle text into the headings to use, as views of constants, of the
 * caller's text or of the list's own buffer, so nothing is allocated until the vector overload
 * copies them out.
 */
#include "core/headings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "core/decimal_value.h"

namespace tarvelin {

namespace {

// The compass ends at 359, not at 360 or a second 0.
constexpr std::array<std::string_view, 9> kCompass = {"0",   "45",  "90",  "135", "180",
                                                      "225", "270", "315", "359"};

}  // namespace

void ExpandHeadings(std::string_view mode, std::string_view angle, HeadingList& headings) {
    if (mode == "0") {
        std::copy(kCompass.begin(), kCompass.end(), headings.headings_.begin());
        headings.size_ = kCompass.size();
        return;
    }
    headings.headings_[0] = angle;
    headings.size_ = 1;
    if (mode == "2") {
        // 32-bit arithmetic that wraps, as the device tools this mirrors compute it.
        auto opposite = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(Trunc(DecimalValue(angle))) + 180u);
        // At most one turn is taken off: "270" gives 450 and then 90, while "-200" gives -20 and
        // stays negative.
        if (opposite > 359) {
            opposite -= 360;
        }
        char* const text = headings.opposite_;
        const char* const end = std::to_chars(text, text + sizeof headings.opposite_, opposite).ptr;
        // std::to_chars writes no terminator, so the length comes from its end pointer. The view
        // points into this very list, which therefore must not be copied.
        headings.headings_[1] = std::string_view(text, static_cast<std::size_t>(end - text));
        headings.size_ = 2;
    }
}

std::vector<std::string> ExpandHeadings(std::string_view mode, std::string_view angle) {
    HeadingList headings;
    ExpandHeadings(mode, angle, headings);
    // Each view becomes a string of its own before `headings`, which holds the opposite's digits,
    // goes away.
    return {headings.begin(), headings.end()};
}

}  // namespace tarvelin

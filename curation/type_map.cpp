/*
 * Reads the text of a type map into a table with one slot per code. Entries are taken from left to
 * right, and the first bad or repeated one ends the parsing with a failure that names it.
 */
#include "curation/type_map.h"

#include <charconv>
#include <string>

namespace tarvelin::curation {

namespace {

// A code in plain decimal digits, 0..255.
bool ParseCode(std::string_view text, int& code) {
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, code);
    // from_chars would read "-0" as 0, so the minus sign is refused by itself.
    return !text.empty() && error == std::errc() && stop == end && text[0] != '-' && code >= 0 &&
           code <= 255;
}

}  // namespace

Result<TypeMap> TypeMap::Parse(std::string_view text) {
    TypeMap map;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view entry = text.substr(start, comma - start);
        const std::size_t equals = entry.find('=');
        int from = 0;
        int to = 0;
        // An empty entry has no "=", so an empty text or a last comma is refused here.
        if (equals == std::string_view::npos || !ParseCode(entry.substr(0, equals), from) ||
            !ParseCode(entry.substr(equals + 1), to)) {
            return Status::Usage("--map-types: \"" + std::string(entry) +
                                 "\" is not FROM=TO with two type codes 0..255");
        }
        // An entry such as 1=1 also counts as mapped, so "1=1,1=2" is refused.
        if (map.Maps(static_cast<std::uint8_t>(from))) {
            return Status::Usage("--map-types: type " + std::to_string(from) + " is mapped twice");
        }
        map.to_[static_cast<std::size_t>(from)] = static_cast<std::int16_t>(to);
        start = comma + 1;
    }
    return map;
}

}  // namespace tarvelin::curation

/*
 * Words how messages point at a feature or quote a value.
 */
#include "geodata/source_texts.h"

#include "core/number_text.h"

namespace tarvelin::geodata {

std::string FeatureName(std::uint64_t number, std::string_view layer) {
    return "Feature " + DecimalText(number) + " of layer \"" + std::string(layer) + "\"";
}

std::string QuotedExample(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string shown(text.substr(0, kShown));
    // A UTF-8 continuation byte just past the cut means a split character: if one starts at offset
    // 39, byte 40 continues it and 39 bytes are kept.
    while (shown.size() < text.size() && !shown.empty() &&
           (static_cast<unsigned char>(text[shown.size()]) & 0xC0) == 0x80) {
        shown.pop_back();
    }
    for (char& c : shown) {
        c = static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
    return "\"" + shown + (shown.size() < text.size() ? "...\"" : "\"");
}

}  // namespace tarvelin::geodata

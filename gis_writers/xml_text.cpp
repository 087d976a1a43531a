/*
 * Escapes text in one pass, copying whole runs of plain bytes between the replaced ones. A table
 * lookup for each byte finds the few that may need work.
 */
#include "gis_writers/xml_text.h"

#include <array>

namespace tarvelin {

namespace {

// Whether a byte is one AppendXmlText must look at.
constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 0x20; ++c) {
        special[c] = c != '\t' && c != '\n' && c != '\r';
    }
    // 0xEF starts the byte order mark but other characters too, so it is only a candidate. The
    // unsigned loop variable makes it index 239 rather than a negative one.
    for (const unsigned char c : {'&', '<', '>', '"', '\xEF'}) {
        special[c] = true;
    }
    return special;
}();

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void AppendXmlText(std::string& out, std::string_view text) {
    std::size_t plain = 0;  // the start of the bytes not yet appended
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!kSpecial[c]) {
            continue;
        }
        std::string_view replacement;
        std::size_t length = 1;
        switch (c) {
            case '&':
                replacement = "&amp;";
                break;
            case '<':
                replacement = "&lt;";
                break;
            case '>':
                replacement = "&gt;";
                break;
            case '"':
                replacement = "&quot;";
                break;
            case 0xEF:
                // Another character, or a text that ends too soon: the byte stays in the current
                // run.
                if (text.substr(i, kByteOrderMark.size()) != kByteOrderMark) {
                    continue;
                }
                replacement = "&#xFEFF;";
                length = kByteOrderMark.size();
                break;
            default:  // a control character: dropped
                break;
        }
        // For "a<b" this appends "a" and "&lt;" and moves `plain` to 2; "b" follows after the
        // loop. A control character has an empty replacement.
        out.append(text.substr(plain, i - plain)).append(replacement);
        i += length - 1;
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

}  // namespace tarvelin

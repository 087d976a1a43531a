/*
 * Decides whether a text needs quotes as a CSV field and appends it either way. The number test is
 * one scan from left to right that keeps a few flags, and it converts the text only when a long
 * exponent might overflow. The search for separators, quotes and line ends comes first, so the
 * scan runs only for texts without them.
 */
#include "gis_writers/csv_field.h"

#include <cmath>

#include "core/csv_text.h"
#include "core/decimal_value.h"

namespace tarvelin {

namespace {

// The C locale's white space.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsExponent(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

}  // namespace

bool LooksLikeNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    // Empty or blank text is no number; returning here also keeps text[i] below in range.
    if (i == text.size()) {
        return false;
    }
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    bool point = false;
    bool exponent = false;
    bool afterExponent = false;  // the byte before is the exponent's letter
    bool digits = false;
    std::size_t exponentEnd = std::string_view::npos;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            digits = true;
        } else if (IsSpace(c)) {
            while (i < text.size() && IsSpace(text[i])) {
                ++i;
            }
            // White space may only end the text: "12 " passes, "1 2" does not.
            if (i < text.size()) {
                return false;
            }
            break;
        } else if (c == '+' || c == '-') {
            // The leading sign was taken before the loop, so one here must directly follow the
            // exponent's letter.
            if (!afterExponent) {
                return false;
            }
        } else if (c == '.') {
            if (point || afterExponent) {
                return false;
            }
            point = true;
        } else if (IsExponent(c)) {
            // At the end of the text '\0' stands in for the next byte, so "1e" is refused.
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (!digits || exponent || !(next == '+' || next == '-' || IsDigit(next))) {
                return false;
            }
            exponent = true;
            // The length test after the loop counts from here, sign included: "1e+400" has 4
            // characters and is converted, "1e999" has 3 and is not.
            exponentEnd = i + 1;
            afterExponent = true;
            continue;
        } else {
            return false;
        }
        afterExponent = false;
    }
    // A long exponent may overflow, which makes no number.
    return exponentEnd == std::string_view::npos || text.size() - exponentEnd <= 3 ||
           !std::isinf(DecimalValue(text));
}

void AppendGisCsvField(std::string& out, std::string_view text, bool numbersQuoted) {
    if (text.find_first_of(",;\t\"\r\n") != std::string_view::npos ||
        (numbersQuoted && LooksLikeNumber(text))) {
        AppendQuotedCsvField(out, text);
    } else {
        out.append(text);
    }
}

}  // namespace tarvelin

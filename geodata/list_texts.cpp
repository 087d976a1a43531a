#include "geodata/list_texts.h"

#include <algorithm>
#include <cmath>

#include "core/decimal_value.h"
#include "core/number_text.h"

namespace tarvelin::geodata {

namespace {

bool Trimmable(char c) { return c == ' ' || c == '\t'; }

// A text whose number a reader prints back as the same text, whether it takes the field as
// 64-bit integers or as doubles.
bool ReadsBackAsNumber(std::string_view text) {
    const double value = DecimalValue(text);
    if (text.empty() || PlainDecimalText(value) != text) {
        return false;
    }
    const bool integral = text.find_first_of(".eE") == std::string_view::npos;
    // A reader using 64-bit integers loses the sign of "-0", and 9e18 stays below their limit of
    // about 9.22e18.
    return !integral || (text != "-0" && std::abs(value) < 9e18);
}

}  // namespace

bool NeedsQuotes(std::string_view text, bool typedByReader) {
    // GDAL's GeoJSON writer takes a text such as "[3]" or "{}" for JSON and writes it as such.
    const bool jsonLike = !text.empty() && (text.front() == '[' || text.front() == '{');
    return text.empty() || Trimmable(text.front()) || Trimmable(text.back()) ||
           text.front() == '"' || jsonLike || (typedByReader && !ReadsBackAsNumber(text));
}

std::string StoredText(std::string_view text, bool typedByReader) {
    if (NeedsQuotes(text, typedByReader)) {
        std::string quoted;
        quoted.reserve(text.size() + 2);
        quoted += '"';
        quoted += text;
        quoted += '"';
        return quoted;
    }
    return std::string(text);
}

void ToSlotText(std::string& stored) {
    // The length test keeps a lone double quote, whose front and back are the same character.
    if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"') {
        stored.pop_back();
        stored.erase(0, 1);
    }
}

bool GeometryGivesBack(std::string_view text) {
    if (text.empty() || PlainDecimalText(DecimalValue(text)) != text ||
        text.find_first_of("eE") != std::string_view::npos) {
        return false;
    }
    const std::size_t point = text.find('.');
    const std::size_t decimals = point == std::string_view::npos ? 0 : text.size() - point - 1;
    const std::size_t first = text.find_first_of("123456789");
    std::size_t significant = 0;
    if (first != std::string_view::npos) {
        // "13.405" has 6 characters from its first nonzero digit, less the point: 5 significant
        // digits. In "-0.00125" the point comes before that digit, so 8 - 5 leaves 3.
        significant = text.size() - first - (point != std::string_view::npos && point > first);
    }
    return decimals <= 15 && significant <= 15;
}

bool IsNumberText(std::string_view text) {
    const std::size_t length = DecimalLength(text);
    return length > 0 &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(length), text.end(), Trimmable);
}

double WrappedLongitude(double longitude) {
    // 190 becomes -170, while 180 and -180 both stay as they are.
    return std::abs(longitude) <= 180 ? longitude : std::remainder(longitude, 360.0);
}

bool LiesAt(double value, double coordinate, bool longitude) {
    // An overflowing text ("1e400") is near nothing: its margin would be infinite.
    const auto near = [coordinate](double expected) {
        return std::isfinite(expected) &&
               std::abs(expected - coordinate) <= 1e-9 + std::abs(expected) * 4e-16;
    };
    return near(value) || (longitude && near(WrappedLongitude(value)));
}

}  // namespace tarvelin::geodata

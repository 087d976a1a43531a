#include "geodata/kml_coordinates.h"

#include <cctype>
#include <cstdlib>

namespace tarvelin::geodata {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// One tuple from `at`, which moves past it and the whitespace after it; false when the tuple
// has no latitude (the reading then stands at the end).
bool ReadTuple(char*& at, KmlPosition& position) {
    if (*at == ',') {
        ++at;
    }
    position.lon = std::strtod(at, &at);
    while (*at != ',') {
        if (*at == '\0') {
            return false;
        }
        ++at;
    }
    position.lat = std::strtod(at + 1, &at);
    while (IsSpace(*at)) {
        ++at;
    }
    if (*at == ',') {
        position.alt = std::strtod(at + 1, &at);
        position.hasAlt = true;
    }
    while (IsSpace(*at)) {
        ++at;
    }
    return true;
}

}  // namespace

void ReadKmlCoordinates(const std::string& text, bool digitsNeeded,
                        std::vector<KmlPosition>& positions) {
    positions.clear();
    if (digitsNeeded && text.find_first_of("0123456789") == std::string::npos) {
        return;
    }
    // strtod's interface; nothing is written through it. The text ends with a null byte.
    char* at = const_cast<char*>(text.c_str());
    const char* end = at + text.size();
    while (at < end && *at != '\0') {
        KmlPosition position;
        if (ReadTuple(at, position)) {
            positions.push_back(position);
        }
    }
}

}  // namespace tarvelin::geodata

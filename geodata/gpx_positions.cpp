/*
 * Streams a GPX file through expat block by block and stops at the first lat or lon of a point
 * that is not a number. CheckGpxPositions marks the layers to look at in a Scan and gives it to
 * the parser as user data; StartElement counts the points there and leaves a message when it meets
 * a bad value. That message alone decides the result, so malformed XML ends the loop without a
 * failure.
 */
#include "geodata/gpx_positions.h"

#include <expat.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string_view>

#include "core/ascii.h"
#include "geodata/list_texts.h"
#include "geodata/source_texts.h"

namespace tarvelin::geodata {

namespace {

struct PointElement {
    std::string_view element;
    std::string_view layer;
};

constexpr std::array<PointElement, 3> kPointElements = {{
    {"wpt", "waypoints"},
    {"rtept", "route_points"},
    {"trkpt", "track_points"},
}};

// The result is a view into `text`, empty where it is all blanks. For " 22.5", first is 1 and the
// last kept index 4, so 4 characters stay.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// What atof takes as a number whole: a decimal, or the infinities and NaN, which the import
// reports as positions that are not finite.
bool IsGpxNumber(std::string_view text) {
    if (IsNumberText(text)) {
        return true;
    }
    // One sign at most is dropped: "-inf" passes, "--inf" does not.
    std::string_view word = Trimmed(text);
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        word.remove_prefix(1);
    }
    return EqualIgnoringAsciiCase(word, "inf") || EqualIgnoringAsciiCase(word, "infinity") ||
           EqualIgnoringAsciiCase(word, "nan");
}

struct Scan {
    std::array<bool, kPointElements.size()> read{};  // of the layers the import reads
    XML_Parser parser = nullptr;
    std::array<std::uint64_t, kPointElements.size()> counts{};
    std::string trouble;
};

void StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& scan = *static_cast<Scan*>(data);
    std::string_view local = name;
    // The parser is created without namespace handling, so a prefix arrives as part of the name:
    // "gpx:wpt" is compared as "wpt".
    if (const std::size_t colon = local.rfind(':'); colon != std::string_view::npos) {
        local.remove_prefix(colon + 1);
    }
    for (std::size_t kind = 0; kind < kPointElements.size(); ++kind) {
        const PointElement& point = kPointElements[kind];
        if (local != point.element) {
            continue;
        }
        // Counts from 1 and includes the good points, so the message gives the point's place in
        // its layer.
        const std::uint64_t number = ++scan.counts[kind];
        if (!scan.read[kind]) {
            return;
        }
        for (const XML_Char** attribute = attributes; *attribute != nullptr; attribute += 2) {
            const std::string_view key = attribute[0];
            if ((key == "lat" || key == "lon") && !IsGpxNumber(attribute[1])) {
                scan.trouble = FeatureName(number, point.layer) + ": the " +
                               (key == "lat" ? "latitude " : "longitude ") +
                               QuotedExample(attribute[1]) + " is not a number";
                // Not resumable: XML_Parse then returns an error, which ends the read loop.
                XML_StopParser(scan.parser, XML_FALSE);
                return;
            }
        }
        return;
    }
}

}  // namespace

Status CheckGpxPositions(const std::filesystem::path& path, const std::set<std::string>& layers) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};  // GDAL opened it: what it reads, it reports on
    }
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser) {
        return Status::Error("Cannot check \"" + path.string() + "\": out of memory");
    }
    Scan scan;
    for (std::size_t kind = 0; kind < kPointElements.size(); ++kind) {
        scan.read[kind] = layers.count(std::string(kPointElements[kind].layer)) > 0;
    }
    scan.parser = parser.get();
    XML_SetUserData(parser.get(), &scan);
    XML_SetStartElementHandler(parser.get(), StartElement);
    std::array<char, 1 << 16> buffer{};
    bool last = false;
    while (!last) {
        in.read(buffer.data(), buffer.size());
        // A short read marks the end. A file of exactly 131072 bytes takes a third read of 0
        // bytes, whose empty final block tells expat that the document is over.
        last = in.gcount() < static_cast<std::streamsize>(buffer.size());
        if (XML_Parse(parser.get(), buffer.data(), static_cast<int>(in.gcount()), last) !=
            XML_STATUS_OK) {
            break;
        }
    }
    if (!scan.trouble.empty()) {
        return Status::Error(scan.trouble);
    }
    return {};
}

}  // namespace tarvelin::geodata

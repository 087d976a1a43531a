// Arbitrary bytes as a GIS source of each allowed format through the import: it either fails
// with a reason and writes nothing, or writes a point list whose every line holds seven fields
// and, unless the source was a point list itself, a WGS 84 position in plain decimals (or, from
// a source that may hold the coordinates' texts an export stores, numbers, beyond the globe
// too), a line for each point it reports.
// Either way nothing appears beside the source.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/gis_source.h"
#include "geodata/point_import.h"

namespace {

using namespace tarvelin::fuzz;

// Whether the source may hold lon_text or lat_text fields: it names one, or is compressed.
bool MayStoreTexts(const std::filesystem::path& source, std::string_view bytes) {
    std::string lower(bytes);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return source.extension() == ".kmz" || lower.find("lon_text") != std::string::npos ||
           lower.find("lat_text") != std::string::npos;
}

bool IsPlainDecimal(const std::string& text) {
    return text.find_first_not_of("-.0123456789") == std::string::npos;
}

// A number read whole, with spaces or tabs around it at most.
bool IsNumberText(const std::string& text) {
    const std::size_t length = ReferenceNumberLength(text);
    return length > 0 && text.find_first_not_of(" \t", length) == std::string::npos;
}

// `storedTexts`: the source may hold the coordinates' texts; `copied`: it was a point list,
// whose texts are copied as the jobs read them, numbers or not.
void CheckPointList(const std::string& list, std::uint64_t points, bool storedTexts, bool copied) {
    constexpr std::string_view kHeader = "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n";
    Require(list.starts_with(kHeader), "the list starts with its header");
    std::size_t start = kHeader.size();
    std::uint64_t lines = 0;
    while (start < list.size()) {
        ++lines;
        const std::size_t end = list.find("\r\n", start);
        Require(end != std::string::npos, "every line ends in CR LF");
        std::array<std::string, 7> slots;
        const std::string line = list.substr(start, end - start);
        ReferenceSplit(line, slots);
        // An empty last slot has a comma of its own, or the jobs would keep the one before.
        const auto commas = std::count(line.begin(), line.end(), ',');
        Require(commas == 6 || (commas == 7 && line.back() == ',' && slots[6].empty()),
                "seven fields a line");
        if (copied) {
            start = end + 2;
            continue;
        }
        for (const std::size_t slot : {1, 2}) {
            Require(IsPlainDecimal(slots[slot]) || (storedTexts && IsNumberText(slots[slot])),
                    "coordinates are plain decimals, or numbers from their stored texts");
        }
        const double lon = ReferenceDecimal(slots[1]);
        const double lat = ReferenceDecimal(slots[2]);
        Require(std::isfinite(lon) && std::isfinite(lat), "a finite position");
        Require(storedTexts || (lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90),
                "a WGS 84 position");
        start = end + 2;
    }
    Require(lines == points, "a line for each point the report counts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto source = WriteGisSource(data, size);
    const auto points = ScratchFolder() / "points.txt";
    tarvelin::geodata::ImportReport report;
    const tarvelin::Status imported =
        tarvelin::geodata::ImportPointList(source, points, {}, report);
    std::set<std::string> expected = {source.filename().string()};
    if (imported) {
        expected.insert("points.txt");
        CheckPointList(ReadBytes(points), report.points, MayStoreTexts(source, ReadBytes(source)),
                       report.pointList);
    } else {
        Require(!imported.Message().empty(), "a failure gives its reason");
    }
    Require(ScratchListing() == expected, "nothing is written beside the source");
    return 0;
}

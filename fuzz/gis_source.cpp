#include "fuzz/gis_source.h"

#include <array>
#include <string_view>

#include "fuzz/fuzz_support.h"

namespace tarvelin::fuzz {

namespace {

// One for each format a source may be in; KMZ and GeoPackage are archives and databases, so
// random bytes reach their readers' checks for damaged files.
constexpr std::array<const char*, 11> kExtensions = {
    ".gpx", ".kml", ".kmz", ".geojson", ".geojsonl", ".gpkg",
    ".csv", ".fgb", ".osm", ".gml",     ".shp",
};

}  // namespace

std::filesystem::path WriteGisSource(const std::uint8_t* data, std::size_t size) {
    for (const std::string& name : ScratchListing()) {
        std::filesystem::remove_all(ScratchFolder() / name);
    }
    const char* extension = size > 0 ? kExtensions[data[0] % kExtensions.size()] : ".gpx";
    const std::filesystem::path source = ScratchFolder() / (std::string("source") + extension);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WriteBytes(source, bytes.substr(size > 0 ? 1 : 0));
    return source;
}

std::set<std::string> ScratchListing() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

}  // namespace tarvelin::fuzz

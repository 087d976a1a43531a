#pragma once

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"
#include "curation/type_map.h"
#include "point_list/point_source.h"

namespace tarvelin::curation {

// A box of longitude and latitude; across the date line when west > east.
struct LonLatBox {
    double west;
    double south;
    double east;
    double north;
};

struct Circle {
    double lon;
    double lat;
    double metres;
};

// MIN..MAX, either end left open when empty.
struct SpeedRange {
    std::optional<double> low;
    std::optional<double> high;
};

// What a point must pass, all of it; `exclude` keeps the others instead. The coordinates, the
// speed and the type are those the jobs read, the type after `types`.
struct FilterOptions {
    std::optional<LonLatBox> box;
    std::optional<Circle> circle;
    std::filesystem::path within;      // a GIS file whose polygons the point lies in (or on)
    std::uint64_t withinMemoryMb = 0;  // what reading `within` may take
    std::optional<std::bitset<256>> kinds;
    std::optional<SpeedRange> speeds;
    TypeMap types;
    bool exclude = false;
};

// Each a usage failure, naming the option and the text, when it is not what the option takes:
// W,S,E,N (longitudes -180..180, latitudes -90..90, S <= N); LON,LAT,KM; codes 0..255
// separated by commas; MIN..MAX.
Result<LonLatBox> ParseBox(std::string_view text);
Result<Circle> ParseCircle(std::string_view text);
Result<std::bitset<256>> ParseTypes(std::string_view text);
Result<SpeedRange> ParseSpeeds(std::string_view text);

struct FilterReport {
    std::uint64_t read = 0;
    std::uint64_t written = 0;
    // Why the polygon file was read a second time with another driver, empty when it was not.
    std::string secondDriver;
};

// Writes the points of `source` that pass to `out`, as the jobs read them, after the source's
// header if it has one. Nothing is written when the source or the polygon file cannot be read,
// or `out` is refused (also when it is the source); the Status names the file and the reason.
Status Filter(const PointInput& source, const std::filesystem::path& out,
              const FilterOptions& options, FilterReport& report);

}  // namespace tarvelin::curation

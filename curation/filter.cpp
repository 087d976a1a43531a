/*
 * Turns the texts of the filter options into checked values, then copies the points of a source
 * that pass them, or with `exclude` those that do not. Filter checks the output path before it
 * reads anything, loads the polygons, and then reads, judges and writes one point at a time, so
 * the list is never collected here. Passes joins the set options with "and", and an option that is
 * not set lets every point through.
 */
#include "curation/filter.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/decimal_value.h"
#include "core/same_camera.h"
#include "curation/camera_list.h"
#include "geodata/polygon_input.h"
#include "io/output_place.h"

namespace tarvelin::curation {

namespace {

// A number in full, finite.
bool Number(std::string_view text, double& value) {
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan" and stops quietly before trailing text, so "12km"
    // parses as 12 with `stop` at the k.
    return !text.empty() && error == std::errc() && stop == end && std::isfinite(value);
}

// The numbers of a comma-separated text, each in full: no text after it, none missing.
bool Numbers(std::string_view text, std::vector<double>& numbers) {
    numbers.clear();
    std::size_t start = 0;
    // With <= the empty field after a last comma is still looked at: for "1,2," the third turn
    // starts at 4, the text's size, and Number refuses it. Without that comma `start` ends at size
    // + 1.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view field = text.substr(start, comma - start);
        double value = 0;
        if (!Number(field, value)) {
            return false;
        }
        numbers.push_back(value);
        start = comma + 1;
    }
    return true;
}

Status Unlike(std::string_view option, std::string_view text, std::string_view form) {
    return Status::Usage(std::string(option) + ": \"" + std::string(text) + "\" is not " +
                         std::string(form));
}

}  // namespace

Result<LonLatBox> ParseBox(std::string_view text) {
    std::vector<double> n;
    // The count is checked before n[0] to n[3] are read. W > E is let through, as it means a box
    // across the date line.
    if (!Numbers(text, n) || n.size() != 4 || std::fabs(n[0]) > 180 || std::fabs(n[2]) > 180 ||
        std::fabs(n[1]) > 90 || std::fabs(n[3]) > 90 || n[1] > n[3]) {
        return Unlike("--bbox", text,
                      "W,S,E,N with longitudes -180..180 and latitudes -90..90, S <= N");
    }
    return LonLatBox{n[0], n[1], n[2], n[3]};
}

Result<Circle> ParseCircle(std::string_view text) {
    std::vector<double> n;
    if (!Numbers(text, n) || n.size() != 3 || n[2] < 0) {
        return Unlike("--radius", text, "LON,LAT,KM with a distance of 0 km or more");
    }
    return Circle{n[0], n[1], n[2] * 1000};
}

Result<std::bitset<256>> ParseTypes(std::string_view text) {
    std::vector<double> n;
    std::bitset<256> types;
    const bool numbers = Numbers(text, n);
    for (const double code : n) {
        if (code < 0 || code > 255 || code != std::floor(code)) {
            break;
        }
        types.set(static_cast<std::size_t>(code));
    }
    // A code out of range or with a fraction stops the loop above, leaving fewer bits than
    // distinct numbers: "3,256" gives 1 against 2. Repeats are fine: "3,3,7" gives 2 against 2.
    if (!numbers || types.count() != std::set<double>(n.begin(), n.end()).size()) {
        return Unlike("--types", text, "type codes 0..255 separated by commas");
    }
    return types;
}

Result<SpeedRange> ParseSpeeds(std::string_view text) {
    const std::size_t dots = text.find("..");
    SpeedRange range;
    double value = 0;
    // ".." alone is refused; "60.." sets only `low` and "..90" only `high`.
    bool fine = dots != std::string_view::npos && text.size() > 2;
    if (fine && dots > 0) {
        fine = Number(text.substr(0, dots), value);
        range.low = value;
    }
    if (fine && dots + 2 < text.size()) {
        fine = Number(text.substr(dots + 2), value);
        range.high = value;
    }
    if (!fine || (range.low && range.high && *range.low > *range.high)) {
        return Unlike("--speed", text, "MIN..MAX (either may be left out)");
    }
    return range;
}

namespace {

// Longitudes compare in -180..180, as the box and the polygons give them.
double Wrapped(double lon) { return std::remainder(lon, 360.0); }

bool InBox(const LonLatBox& box, double lon, double lat) {
    // Negated so that a NaN latitude counts as outside; the speed and circle tests in Passes do
    // the same.
    if (!(lat >= box.south && lat <= box.north)) {
        return false;
    }
    lon = Wrapped(lon);
    // A box from 170 to -170 takes 175 by the first comparison and -175 by the second.
    return box.west <= box.east ? lon >= box.west && lon <= box.east
                                : lon >= box.west || lon <= box.east;
}

bool Passes(const FilterOptions& options, const geodata::PolygonAreas* areas,
            const FieldViews& slots) {
    const Camera camera = CameraOf(slots, options.types);
    if (options.kinds && !(*options.kinds)[camera.type]) {
        return false;
    }
    if (options.speeds) {
        const double speed = DecimalValue(slots[kSpeet]);
        if ((options.speeds->low && !(speed >= *options.speeds->low)) ||
            (options.speeds->high && !(speed <= *options.speeds->high))) {
            return false;
        }
    }
    if (options.box && !InBox(*options.box, camera.lon, camera.lat)) {
        return false;
    }
    if (options.circle && !(HaversineMetres(camera.lat, camera.lon, options.circle->lat,
                                            options.circle->lon) <= options.circle->metres)) {
        return false;
    }
    // The polygon test runs last, only for points that passed the others, and needs finite
    // coordinates.
    return areas == nullptr || (std::isfinite(camera.lon) && std::isfinite(camera.lat) &&
                                areas->Holds(Wrapped(camera.lon), camera.lat));
}

}  // namespace

Status Filter(const PointInput& source, const std::filesystem::path& out,
              const FilterOptions& options, FilterReport& report) {
    report = {};
    std::vector<std::filesystem::path> inputs{source.Path()};
    if (!options.within.empty()) {
        inputs.push_back(options.within);
    }
    if (Status free = CheckOutputs({out}, inputs); !free) {
        return free;
    }
    std::unique_ptr<geodata::PolygonAreas> areas;
    if (!options.within.empty()) {
        Result<std::unique_ptr<geodata::PolygonAreas>> read =
            geodata::ReadPolygonInput(options.within, options.withinMemoryMb, report.secondDriver);
        if (!read) {
            return read.Failure();
        }
        areas = std::move(*read);
    }
    PointListFile reader;
    if (Status opened = source.Open(reader); !opened) {
        return opened;
    }
    ListOutput list(options.types);
    if (Status opened = list.Open(out); !opened) {
        return opened;
    }
    PointLine line;
    while (reader.Next(line)) {
        if (line.IsHeader()) {
            if (line.number == 1) {
                list.Header(line.text);
            }
            continue;
        }
        ++report.read;
        // With `exclude` the answer is turned round, so a point that fails because its position is
        // not finite is written.
        if (Passes(options, areas.get(), line.slots) != options.exclude) {
            ++report.written;
            list.Point(line.slots);
        }
    }
    // Next also ends the loop when reading fails, so this must come before Finish and Place, or a
    // list cut short would be placed as a whole one.
    if (!reader.ReadStatus()) {
        return reader.ReadStatus();
    }
    if (Status finished = list.Finish(); !finished) {
        return finished;
    }
    return list.Place();
}

}  // namespace tarvelin::curation

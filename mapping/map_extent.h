#pragma once

#include <cstdint>
#include <optional>

#include "mapping/map_source.h"
#include "mapping/map_view.h"

namespace tarvelin {

struct Place {
    double lon = 0;
    double lat = 0;
};

// Degrees from the records' hundred-thousandths.
inline constexpr double kHundredThousand = 100000.0;

// Inline, as the drawing asks them for every point.
inline bool InWorld(const Place& place) {
    return place.lon >= -180 && place.lon <= 180 && place.lat >= -90 && place.lat <= 90;
}
inline Place TruePlace(const MapPoint& point) {
    return {point.lon / kHundredThousand, point.lat / kHundredThousand};
}
// Where the device reads the point from the main record's 24 bits, when that is elsewhere.
std::optional<Place> DevicePlace(const MapPoint& point);

// The box a map is fitted to: every true place in the world and every device's place in the
// world, and how many points land on the map.
struct MapExtent {
    std::uint64_t onMap = 0;
    std::optional<GeoBox> box;

    void Add(const MapPoint& point);

  private:
    void Include(const Place& place);
};

}  // namespace tarvelin

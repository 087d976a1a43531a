/*
 * Grows the box a map is fitted to, point by point: by the true place and, where a coordinate does
 * not fit in 24 bits, by the place the device reads instead.
 */
#include "mapping/map_extent.h"

#include <algorithm>

#include "device/record_layout.h"

namespace tarvelin {

std::optional<Place> DevicePlace(const MapPoint& point) {
    if (FitsIn24Bits(point.lat) && FitsIn24Bits(point.lon)) {
        return std::nullopt;
    }
    return Place{Low24Bits(point.lon) / kHundredThousand, Low24Bits(point.lat) / kHundredThousand};
}

void MapExtent::Include(const Place& place) {
    // The first place makes a box of no width or height, so no invented bounds can stretch the
    // fit.
    if (!box) {
        box = GeoBox{place.lon, place.lat, place.lon, place.lat};
        return;
    }
    box->west = std::min(box->west, place.lon);
    box->east = std::max(box->east, place.lon);
    box->south = std::min(box->south, place.lat);
    box->north = std::max(box->north, place.lat);
}

void MapExtent::Add(const MapPoint& point) {
    // Only a true place raises onMap; the device's place below just widens the box.
    if (const Place place = TruePlace(point); InWorld(place)) {
        ++onMap;
        Include(place);
    }
    if (const auto device = DevicePlace(point); device && InWorld(*device)) {
        Include(*device);
    }
}

}  // namespace tarvelin

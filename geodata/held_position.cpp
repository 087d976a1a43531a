/*
 * Vets each position before it is written and remembers what it altered. Apply may change `lon` in
 * place and counts that; Changes sums the count up in one sentence, so it belongs after the last
 * point.
 */
#include "geodata/held_position.h"

#include <cmath>

#include "core/number_text.h"
#include "geodata/list_texts.h"

namespace tarvelin::geodata {

Status HeldPosition::Apply(double& lon, double& lat, const std::string& where,
                           const std::string& format) {
    // Comes before the range test because a NaN latitude would pass `> 90`. When both are not
    // finite, the longitude is named.
    if (!std::isfinite(lon) || !std::isfinite(lat)) {
        return Status::Error("The " + std::string(std::isfinite(lon) ? "latitude" : "longitude") +
                             " of " + where + " is beyond any number " + format + " holds");
    }
    if (!geographicOnly_) {
        return {};
    }
    if (std::abs(lat) > 90) {
        return Status::Error("The latitude " + DecimalText(lat) + " of " + where +
                             " is beyond 90 degrees, which " + format + " cannot hold");
    }
    const double wrapped = WrappedLongitude(lon);
    if (wrapped != lon) {
        if (wrapped_++ == 0) {
            firstWrapped_ = where + ": " + DecimalText(lon) + " as " + DecimalText(wrapped);
        }
        lon = wrapped;
    }
    return {};
}

std::vector<std::string> HeldPosition::Changes() const {
    if (wrapped_ == 0) {
        return {};
    }
    return {DecimalText(wrapped_) + (wrapped_ == 1 ? " longitude" : " longitudes") +
            " outside -180..180 written within it (" + firstWrapped_ +
            "); the field lon_text keeps the value, which an import takes back"};
}

}  // namespace tarvelin::geodata

#pragma once

#include <string>
#include <vector>

namespace tarvelin::geodata {

struct KmlPosition {
    double lon = 0;
    double lat = 0;
    double alt = 0;
    bool hasAlt = false;
};

// The positions of a <coordinates> text, read exactly as libkml reads them (GDAL's KML
// drivers go through it): a tuple is "lon,lat[,alt]" with strtod's numbers in the C locale,
// whitespace around the commas, a leading comma skipped, and anything else before the comma
// after a longitude passed over; a tuple without a latitude gives nothing. With
// `digitsNeeded`, a text without any digit gives nothing either, as GDAL empties such a text of
// a .kml file before libkml sees it.
void ReadKmlCoordinates(const std::string& text, bool digitsNeeded,
                        std::vector<KmlPosition>& positions);

}  // namespace tarvelin::geodata

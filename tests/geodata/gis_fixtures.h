#pragma once

#include <string>

namespace tarvelin::test {

// A phone's GPX: two named waypoints and a track of two unnamed points.
inline constexpr const char* kPhoneGpx = R"(<?xml version="1.0"?>
<gpx version="1.1" creator="phone" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="22.54321" lon="113.12345"><name>17</name></wpt>
  <wpt lat="-33.86785" lon="151.2093"><name>18</name></wpt>
  <trk><name>walk</name><trkseg>
    <trkpt lat="1" lon="2"/><trkpt lat="3" lon="4"/>
  </trkseg></trk>
</gpx>
)";

// A track of coordinates without times, on which GDAL 3.6's LIBKML driver crashes; its KML
// driver reads it (as a line).
inline constexpr const char* kTrackWithoutWhenPlacemark =
    "<Placemark><gx:Track><gx:coord>1 2 0</gx:coord><gx:coord>3 4 0</gx:coord></gx:Track>"
    "</Placemark>";

// A KML document of `placemarks`.
inline std::string KmlOf(const std::string& placemarks) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2">
<Document>)" +
           placemarks + "</Document></kml>\n";
}

}  // namespace tarvelin::test

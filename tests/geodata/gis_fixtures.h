#pragma once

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

}  // namespace tarvelin::test

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/status.h"

namespace tarvelin::geodata {

// Where a format puts a point it is given. Every format refuses a coordinate that is not a
// finite number. KML and GPX hold geographic positions only: a latitude beyond 90 degrees
// north or south is refused, and a longitude outside -180..180 is reduced to that range (as
// their writers would do unasked) and reported, while the exported text keeps its value.
class HeldPosition {
  public:
    explicit HeldPosition(bool geographicOnly) : geographicOnly_(geographicOnly) {}

    // The position to write for the point `where` names ("line 4", "record 3"). Fails, naming
    // it and the reason, when `format` cannot hold it.
    Status Apply(double& lon, double& lat, const std::string& where, const std::string& format);

    // What the file holds differently from the source, empty when nothing.
    std::vector<std::string> Changes() const;

  private:
    bool geographicOnly_;
    std::uint64_t wrapped_ = 0;
    std::string firstWrapped_;
};

}  // namespace tarvelin::geodata

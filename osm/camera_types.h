#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/status.h"

namespace tarvelin::osm {

// The point type each kind of camera gets. A kind is the `enforcement` value of the relation
// whose device the camera is, "maxspeed" for a camera without one; "others" stands for every
// kind the table does not name.
class CameraTypes {
  public:
    // maxspeed 1, traffic_signals 2, average_speed 3, mindistance 4, check 5, others 6.
    CameraTypes();

    // The defaults changed by "KIND=N,...", N from 0 to 255 (the device's type byte). A text
    // that is no such list fails, quoting the faulty entry.
    static Result<CameraTypes> WithChanges(std::string_view changes);

    int TypeOf(std::string_view kind) const;

  private:
    std::map<std::string, int, std::less<>> types_;
};

inline constexpr std::string_view kOtherKinds = "others";

}  // namespace tarvelin::osm

#pragma once

#include <filesystem>
#include <string>

#include "core/outlets.h"
#include "point_list/point_source.h"

namespace tarvelin {

// One line of the Earth text: Id-Lonit-Speed-Mode-Angle(Latit,Type) and CR LF, fields copied
// byte for byte.
std::string EarthLine(const FieldViews& slots);

// Rewrites every point of the point list as an Earth line. False, after a message naming the
// file and the reason, when the input cannot be read or the output cannot be written; the
// previous Earth file then stays as it was.
[[nodiscard]] bool ConvertToEarthText(const PointInput& points,
                                      const std::filesystem::path& earthPath, Outlets& outlets);

}  // namespace tarvelin

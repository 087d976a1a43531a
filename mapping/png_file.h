#pragma once

#include <cairo.h>

#include <string>

#include "core/status.h"
#include "io/output_file.h"

namespace tarvelin {

// An RGB24 image surface as a PNG, row by row into `output`: unfiltered rows at zlib's level 3,
// which for a map's wide plain areas is smaller than cairo's own writer makes and several times
// faster. Fails, saying why, only when libpng does; `output` latches its own write errors.
Status WritePng(cairo_surface_t* image, OutputFile& output);

}  // namespace tarvelin

#pragma once

#include <cairo.h>

#include <memory>

namespace tarvelin {

// Each cairo object is released exactly once, by its own destroy function.
struct CairoSurfaceDelete {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoContextDelete {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct CairoPatternDelete {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDelete>;
using CairoContext = std::unique_ptr<cairo_t, CairoContextDelete>;
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoPatternDelete>;

}  // namespace tarvelin

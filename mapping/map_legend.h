#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mapping/map_source.h"
#include "mapping/map_view.h"
#include "mapping/point_marks.h"

namespace tarvelin {

// A line of the legend that a viewer can switch, in the canvas's units: a type's, or (no type)
// one of the 24-bit warnings layer's.
struct LegendEntry {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    std::optional<std::uint8_t> type;
};

// The legend beside the plot: a line per type (the first few), the warning marks and what lies
// outside the map, each with its count; what `hidden` leaves out is drawn faded. Left out where
// the room beside the plot is too small. Gives where its switchable lines lie.
std::vector<LegendEntry> DrawLegend(cairo_t* context, const MapView& view, const MapCounts& counts,
                                    const MapHidden& hidden);

// "name — 3 points — dated 2024-01-31": `name`, the count of points (a package's records) and a
// package's date.
std::string MapTitle(const std::string& name, const MapSource& source, std::uint64_t points);

// The title above the plot: `name`, the count of points (a package's records) and a package's
// date.
void DrawTitle(cairo_t* context, double width, const MapView& view, const std::string& name,
               const MapSource& source, const MapCounts& counts);

}  // namespace tarvelin

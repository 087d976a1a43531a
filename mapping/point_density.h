#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "mapping/map_symbols.h"
#include "mapping/plot_grid.h"

namespace tarvelin {

// The side of a density cell, in the canvas's units.
inline constexpr double kDensityCell = 4;
// A cell drawn as density ink holds more marks than this.
inline constexpr std::uint32_t kInkFrom = 4;

// How one mark is drawn where its layer is as crowded as it is around it.
struct MarkLook {
    float size = 0;    // across, in the canvas's units
    float alpha = 0;   // the mark's opacity; 0: its cell's density ink stands for it
    float detail = 0;  // the opacity of a dot's outline and heading ticks
};

// A lone dot's size and its ring's; crowded ones are smaller (LookFor).
inline constexpr double kLoneDotSize = 9;
inline constexpr double kLoneMarkSize = 15;
// The marks of a layer that keep their largest size in one neighbourhood: dots, so that a road's
// points about a dot apart keep theirs; the warnings' marks, larger and only outlines, fewer,
// so that the warnings never cover more than the dots they concern.
inline constexpr double kFreeDots = 2.5;
inline constexpr double kFreeWarnings = 1.5;

// A mark of `largest` size where `crowding` marks of its layer lie in its neighbourhood, of
// which `free` keep that size: the more marks share it, the smaller each, so that a layer's
// ink in any part of the picture stays about what `free` marks would take; where even marks of
// a pixel would cover more, they fade into the density ink.
MarkLook LookFor(double crowding, double largest, double free);

// The density ink's opacity scale: from kInkFrom marks in a cell to `top`, logarithmic.
struct InkScale {
    std::uint32_t top = 0;  // 0: no cell is drawn as ink

    double Alpha(std::uint32_t marks) const;
};

// Where one layer's marks (dots, warning rings or crosses) lie: a count per cell over a plot,
// so memory depends on the canvas alone. Settle() after the last Add() sums each cell's
// neighbourhood, from which every mark there gets its look.
class PointDensity {
  public:
    PointDensity(double left, double top, double width, double height);

    void Add(double x, double y) {
        if (const std::optional<std::size_t> cell = grid_.CellAt(x, y)) {
            fullest_ = std::max(fullest_, ++counts_[*cell]);
        }
    }
    // Keeps the look of a mark of `largest` size in each cell, LookFor the marks in the cell's
    // neighbourhood.
    void Settle(double largest, double free);

    // After Settle(): the look of a mark at (x, y); null outside the plot, where nothing is
    // drawn.
    const MarkLook* Look(double x, double y) const {
        const std::optional<std::size_t> cell = grid_.CellAt(x, y);
        return cell ? &looks_[*cell] : nullptr;
    }
    // The most marks a cell holds.
    std::uint32_t Fullest() const { return fullest_; }
    // The cells of more than kInkFrom marks as squares of `colour`, their opacity on `scale`.
    void DrawInk(cairo_t* context, const Rgb& colour, const InkScale& scale) const;

  private:
    PlotGrid grid_;
    std::vector<std::uint32_t> counts_;
    std::vector<MarkLook> looks_;
    std::uint32_t fullest_ = 0;
};

// The scale that all of a map's density layers share: up to the fullest cell of any, but
// never so short that a modest cluster is drawn black.
InkScale ScaleFor(std::uint32_t fullest);

}  // namespace tarvelin

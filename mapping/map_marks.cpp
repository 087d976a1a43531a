/*
 * Gathers warning marks on a plot and draws them as rings or crosses. Add() feeds two grids: one
 * remembers which small cells hold a mark, the other counts the points to decide how large and how
 * opaque marks may be. Settle() has to follow the last Add(), since the looks are read from the
 * settled density. Stroke() and Stamp() then draw the same list from MarksByLevel(), one through
 * cairo paths and the other through ready-made masks.
 */
#include "mapping/map_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "mapping/map_symbols.h"
#include "mapping/stamp_raster.h"

namespace tarvelin {

namespace {

constexpr double kMarkCell = 2;
constexpr int kBatch = 4096;
// A lone mark's line; a smaller mark's is thinner in proportion, so that the layer's ink
// shrinks with its marks' area, as the dots' does.
constexpr double kLineWidth = 1.1;

// Appends to the current path without stroking, so that many marks can share one stroke. `size` is
// a ring's diameter, or the side of the square whose diagonals make the cross.
void AddMark(cairo_t* context, MarkLayer::Kind kind, double x, double y, double size) {
    const double half = size / 2;
    if (kind == MarkLayer::Kind::kRing) {
        // Without a new sub-path, cairo_arc would join the ring to the previous mark with a line.
        cairo_new_sub_path(context);
        cairo_arc(context, x, y, half, 0, 2 * std::numbers::pi);
        return;
    }
    cairo_move_to(context, x - half, y - half);
    cairo_line_to(context, x + half, y + half);
    cairo_move_to(context, x - half, y + half);
    cairo_line_to(context, x + half, y - half);
}

}  // namespace

// marked_ takes its length from grid_, so grid_ must stay declared before it: members are
// initialised in the order of their declaration.
MarkLayer::MarkLayer(Kind kind, double left, double top, double width, double height, double size)
    : kind_(kind),
      size_(size),
      grid_(left, top, width, height, kMarkCell),
      marked_(grid_.Cells()),
      density_(left, top, width, height) {}

void MarkLayer::Add(double x, double y) {
    // Every point is counted, while the cell is merely set: three points in one cell count as
    // three but leave one mark.
    density_.Add(x, y);
    if (const std::optional<std::size_t> cell = grid_.CellAt(x, y)) {
        marked_[*cell] = true;
    }
}

void MarkLayer::Settle() { density_.Settle(size_, kFreeWarnings); }

void MarkLayer::DrawInk(cairo_t* context, const InkScale& scale) const {
    density_.DrawInk(context, kWarningColour, scale);
}

// Half a lone mark's size gives half its line, 0.55; a larger one never exceeds 1.1.
double MarkLayer::LineWidth(double size) const { return kLineWidth * std::min(size / size_, 1.0); }

MarkLayer::Levels MarkLayer::MarksByLevel() const {
    Levels levels;
    for (int row = 0; row < grid_.Rows(); ++row) {
        for (int column = 0; column < grid_.Columns(); ++column) {
            if (!marked_[grid_.Index(column, row)]) {
                continue;
            }
            // The mark goes to the cell's centre, not to the point, so it can lie up to a pixel
            // off along each axis.
            const double x = grid_.CentreX(column);
            const double y = grid_.CentreY(row);
            const MarkLook& look = *density_.Look(x, y);  // a marked cell is in the plot
            // Half pixels, so that the batches' line widths are few.
            const double size = std::round(look.size * 2) / 2;
            // An opacity of 0.5 is level 8 and goes into slot 7; the drawing adds the one back.
            // Below 1/32 the level rounds to zero and the mark is dropped. The slot stays in range
            // only while alpha is at most 1.
            if (const long level = std::lround(look.alpha * kAlphaLevels); level > 0) {
                levels[static_cast<std::size_t>(level - 1)].push_back(
                    {static_cast<float>(x), static_cast<float>(y), static_cast<float>(size)});
            }
        }
    }
    // Brings equal sizes together, so that Stroke() meets each line width in one run.
    for (std::vector<Mark>& marks : levels) {
        std::stable_sort(marks.begin(), marks.end(),
                         [](const Mark& a, const Mark& b) { return a.size < b.size; });
    }
    return levels;
}

void MarkLayer::Stroke(cairo_t* context) const {
    const Levels levels = MarksByLevel();
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const std::vector<Mark>& marks = levels[level];
        std::size_t at = 0;
        // A batch ends at 4096 marks or at a new line width, as one stroke has one width.
        // Comparing the doubles exactly is sound here because equal sizes go through the same
        // calculation. The first mark always matches its own width, so each pass moves on.
        while (at < marks.size()) {
            const double width = LineWidth(marks[at].size);
            cairo_new_path(context);
            int pending = 0;
            for (; at < marks.size() && pending < kBatch && LineWidth(marks[at].size) == width;
                 ++at, ++pending) {
                AddMark(context, kind_, marks[at].x, marks[at].y, marks[at].size);
            }
            cairo_set_source_rgba(context, kWarningColour.red / 255.0, kWarningColour.green / 255.0,
                                  kWarningColour.blue / 255.0, double(level + 1) / kAlphaLevels);
            cairo_set_line_width(context, width);
            cairo_stroke(context);
        }
    }
}

void MarkLayer::Stamp(StampRaster& raster) const {
    const double scale = raster.Scale();
    // One mask per size in half pixels of the canvas, as the marks are sized.
    std::vector<Mask> masks;
    const Levels levels = MarksByLevel();
    for (std::size_t level = 0; level < levels.size(); ++level) {
        for (const Mark& mark : levels[level]) {
            // Sizes are whole halves, so doubling them gives an exact index: 5.5 pixels use mask
            // 11.
            const auto index = static_cast<std::size_t>(std::lround(mark.size * 2));
            if (index >= masks.size()) {
                masks.resize(index + 1);
            }
            // A side of zero means the mask has not been made yet; each size is drawn once and
            // then reused.
            if (masks[index].side == 0) {
                const double size = mark.size * scale;
                const double width = LineWidth(mark.size) * scale;
                // The side holds the mark and its line, plus two spare pixels. At scale 2, a mark
                // of size 6 with the full line needs 12 + 2.2, rounded up to 15, and so a side of
                // 17.
                masks[index] = MakeMask(static_cast<int>(std::ceil(size + width)) + 2,
                                        [&](cairo_t* context, double centre) {
                                            AddMark(context, kind_, centre, centre, size);
                                            cairo_set_line_width(context, width);
                                            cairo_stroke(context);
                                        });
            }
            raster.Stamp(masks[index], mark.x, mark.y, kWarningColour,
                         double(level + 1) / kAlphaLevels);
        }
    }
}

// The line keeps its full width at any size, since there is no layer here to compare the size
// with.
void MarkLayer::StrokeOne(cairo_t* context, Kind kind, double x, double y, double size) {
    SetColour(context, kWarningColour);
    cairo_set_line_width(context, kLineWidth);
    cairo_new_path(context);
    AddMark(context, kind, x, y, size);
    cairo_stroke(context);
}

}  // namespace tarvelin

/*
 * Collects warning marks on a grid of cells over the plot and strokes them all in one colour and
 * line width. Add only sets a cell's bit, and Stroke later walks the grid row by row, so the order
 * in which points were added does not affect the picture. StrokeOne shares the same path and pen
 * helpers but bypasses the grid.
 */
#include "mapping/map_marks.h"

#include <cmath>
#include <numbers>

#include "mapping/map_symbols.h"

namespace tarvelin {

namespace {

constexpr double kRingCell = 2;
constexpr double kCrossGap = 2;  // pixels between neighbouring crosses
constexpr int kBatch = 4096;
constexpr double kLineWidth = 1.1;

void AddMark(cairo_t* context, MarkLayer::Kind kind, double x, double y, double size) {
    const double half = size / 2;
    if (kind == MarkLayer::Kind::kRing) {
        // Without a new sub-path, cairo_arc would draw a line from the previous ring to this one.
        cairo_new_sub_path(context);
        cairo_arc(context, x, y, half, 0, 2 * std::numbers::pi);
        return;
    }
    cairo_move_to(context, x - half, y - half);
    cairo_line_to(context, x + half, y + half);
    cairo_move_to(context, x - half, y + half);
    cairo_line_to(context, x + half, y - half);
}

void StartStroke(cairo_t* context) {
    SetColour(context, kWarningColour);
    cairo_set_line_width(context, kLineWidth);
    cairo_new_path(context);
}

}  // namespace

MarkLayer::MarkLayer(Kind kind, double left, double top, double width, double height, double size)
    : kind_(kind),
      cell_(kind == Kind::kRing ? kRingCell : size + kCrossGap),
      left_(left),
      top_(top),
      size_(size),
      columns_(static_cast<int>(std::ceil(width / cell_))),
      rows_(static_cast<int>(std::ceil(height / cell_))),
      marked_(static_cast<std::size_t>(columns_) * rows_) {}

bool MarkLayer::Add(double x, double y) {
    const double column = std::floor((x - left_) / cell_);
    const double row = std::floor((y - top_) / cell_);
    // The range is tested on doubles before the casts, and in negated form so that NaN is refused
    // too. Because of floor, a point half a pixel left of the plot gives column -1, not 0.
    if (!(column >= 0 && column < columns_ && row >= 0 && row < rows_)) {
        return false;
    }
    marked_[static_cast<std::size_t>(row) * columns_ + static_cast<std::size_t>(column)] = true;
    return true;
}

void MarkLayer::Stroke(cairo_t* context) const {
    StartStroke(context);
    int pending = 0;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            if (!marked_[static_cast<std::size_t>(row) * columns_ + column]) {
                continue;
            }
            // The mark goes to the cell's centre, not the point's exact place: a ring added 4.7
            // pixels from the left falls in column 2 and is drawn at 5.
            AddMark(context, kind_, left_ + (column + 0.5) * cell_, top_ + (row + 0.5) * cell_,
                    size_);
            if (++pending == kBatch) {
                cairo_stroke(context);
                pending = 0;
            }
        }
    }
    // Strokes what the last full batch left over; cairo_stroke clears the path each time.
    cairo_stroke(context);
}

void MarkLayer::StrokeOne(cairo_t* context, Kind kind, double x, double y, double size) {
    StartStroke(context);
    AddMark(context, kind, x, y, size);
    cairo_stroke(context);
}

}  // namespace tarvelin

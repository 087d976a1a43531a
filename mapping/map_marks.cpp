#include "mapping/map_marks.h"

#include <cmath>
#include <numbers>

#include "mapping/map_symbols.h"

namespace tarvelin {

namespace {

// Pixels per cell: a mark stands within a pixel of its place.
constexpr double kCell = 2;
constexpr int kBatch = 4096;
constexpr double kLineWidth = 1.1;

void AddMark(cairo_t* context, MarkLayer::Kind kind, double x, double y, double size) {
    const double half = size / 2;
    if (kind == MarkLayer::Kind::kRing) {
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
      left_(left),
      top_(top),
      size_(size),
      columns_(static_cast<int>(std::ceil(width / kCell))),
      rows_(static_cast<int>(std::ceil(height / kCell))),
      marked_(static_cast<std::size_t>(columns_) * rows_) {}

bool MarkLayer::Add(double x, double y) {
    const double column = std::floor((x - left_) / kCell);
    const double row = std::floor((y - top_) / kCell);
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
            AddMark(context, kind_, left_ + (column + 0.5) * kCell, top_ + (row + 0.5) * kCell,
                    size_);
            if (++pending == kBatch) {
                cairo_stroke(context);
                pending = 0;
            }
        }
    }
    cairo_stroke(context);
}

void MarkLayer::StrokeOne(cairo_t* context, Kind kind, double x, double y, double size) {
    StartStroke(context);
    AddMark(context, kind, x, y, size);
    cairo_stroke(context);
}

}  // namespace tarvelin

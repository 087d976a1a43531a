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
      size_(size),
      grid_(left, top, width, height, kind == Kind::kRing ? kRingCell : size + kCrossGap),
      marked_(grid_.Cells()) {}

bool MarkLayer::Add(double x, double y) {
    const std::optional<std::size_t> cell = grid_.CellAt(x, y);
    if (cell) {
        marked_[*cell] = true;
    }
    return cell.has_value();
}

void MarkLayer::Stroke(cairo_t* context) const {
    StartStroke(context);
    int pending = 0;
    for (int row = 0; row < grid_.Rows(); ++row) {
        for (int column = 0; column < grid_.Columns(); ++column) {
            if (!marked_[grid_.Index(column, row)]) {
                continue;
            }
            AddMark(context, kind_, grid_.CentreX(column), grid_.CentreY(row), size_);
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

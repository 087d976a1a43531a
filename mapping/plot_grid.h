#pragma once

#include <cstddef>
#include <optional>

namespace tarvelin {

// A plot cut into square cells from its top left corner, in which the warning marks and the
// point pick keep what lies where, so that their memory depends on the canvas alone.
class PlotGrid {
  public:
    PlotGrid(double left, double top, double width, double height, double cell);

    // The cell holding (x, y) in the canvas's units; none outside the plot. Inline: the drawing
    // asks it for every point.
    std::optional<std::size_t> CellAt(double x, double y) const {
        // Against an integer bound, the unrounded value passes exactly when its floor would, so
        // the truncation below rounds down.
        const double column = (x - left_) * perCell_;
        const double row = (y - top_) * perCell_;
        if (!(column >= 0 && column < columns_ && row >= 0 && row < rows_)) {
            return std::nullopt;
        }
        return Index(static_cast<int>(column), static_cast<int>(row));
    }
    std::size_t Index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column);
    }
    std::size_t Cells() const { return Index(0, rows_); }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    double Cell() const { return cell_; }
    double Left() const { return left_; }
    double Top() const { return top_; }
    double CentreX(int column) const { return left_ + (column + 0.5) * cell_; }
    double CentreY(int row) const { return top_ + (row + 0.5) * cell_; }

  private:
    double left_;
    double top_;
    double cell_;
    double perCell_;
    int columns_;
    int rows_;
};

}  // namespace tarvelin

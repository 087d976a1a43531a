#include "mapping/point_density.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarvelin {

namespace {

// A mark's neighbourhood: the cells this many cells around its own, 28 units square.
constexpr int kReach = 3;
// Past this crowding a lone dot's size is down to a pixel, and the marks fade out by the time
// it is four times as crowded, as the cells' ink takes over.
constexpr double kFadeFrom = kFreeDots * kLoneDotSize * kLoneDotSize;
constexpr double kFadeSpan = 4;
// A dot's outline and ticks show in full at its largest size and are gone at this share of it.
constexpr double kDetailGone = 5.0 / 9.0;
// The densest cell is not quite opaque, so a coastline under it still shows.
constexpr double kDarkest = 0.92;
// The scale spans at least this many times kInkFrom.
constexpr std::uint32_t kShortestScale = 256;
constexpr int kInkLevels = 64;
constexpr std::size_t kTabledCrowding = 1024;

// A corner on the device's pixel grid, so that neighbouring cells meet without a seam.
void SnapToPixel(cairo_t* context, double& x, double& y) {
    cairo_user_to_device(context, &x, &y);
    x = std::round(x);
    y = std::round(y);
    cairo_device_to_user(context, &x, &y);
}

}  // namespace

MarkLook LookFor(double crowding, double largest, double free) {
    const double share = std::min(1.0, std::sqrt(free / std::max(crowding, 1.0)));
    const double alpha = std::clamp(
        1 - std::log(std::max(crowding, kFadeFrom) / kFadeFrom) / std::log(kFadeSpan), 0.0, 1.0);
    return {static_cast<float>(std::max(largest * share, 1.0)), static_cast<float>(alpha),
            static_cast<float>(std::clamp((share - kDetailGone) / (1 - kDetailGone), 0.0, 1.0))};
}

double InkScale::Alpha(std::uint32_t marks) const {
    if (marks <= kInkFrom || top <= kInkFrom) {
        return 0;
    }
    const double position = std::log(double(marks) / kInkFrom) / std::log(double(top) / kInkFrom);
    return kDarkest * std::min(position, 1.0);
}

InkScale ScaleFor(std::uint32_t fullest) {
    if (fullest <= kInkFrom) {
        return {};
    }
    return {std::max(fullest, kInkFrom * kShortestScale)};
}

PointDensity::PointDensity(double left, double top, double width, double height)
    : grid_(left, top, width, height, kDensityCell), counts_(grid_.Cells()) {}

void PointDensity::Settle(double largest, double free) {
    // Sums over every rectangle from a table of the sums from the top left corner.
    const int columns = grid_.Columns();
    const int rows = grid_.Rows();
    const auto stride = static_cast<std::size_t>(columns) + 1;
    std::vector<std::uint64_t> sums(stride * (static_cast<std::size_t>(rows) + 1));
    const auto at = [stride](int column, int row) {
        return static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(column);
    };
    for (int row = 0; row < rows; ++row) {
        std::uint64_t line = 0;
        for (int column = 0; column < columns; ++column) {
            line += counts_[grid_.Index(column, row)];
            sums[at(column + 1, row + 1)] = sums[at(column + 1, row)] + line;
        }
    }
    // Most cells are about as crowded as a few others: their looks come from a table.
    std::array<MarkLook, kTabledCrowding> tabled;
    for (std::size_t crowding = 0; crowding < tabled.size(); ++crowding) {
        tabled[crowding] = LookFor(double(crowding), largest, free);
    }
    looks_.resize(counts_.size());
    for (int row = 0; row < rows; ++row) {
        const int top = std::max(row - kReach, 0);
        const int bottom = std::min(row + kReach + 1, rows);
        for (int column = 0; column < columns; ++column) {
            const int left = std::max(column - kReach, 0);
            const int right = std::min(column + kReach + 1, columns);
            const std::uint64_t crowding = sums[at(right, bottom)] - sums[at(left, bottom)] -
                                           sums[at(right, top)] + sums[at(left, top)];
            looks_[grid_.Index(column, row)] = crowding < tabled.size()
                                                   ? tabled[crowding]
                                                   : LookFor(double(crowding), largest, free);
        }
    }
}

void PointDensity::DrawInk(cairo_t* context, const Rgb& colour, const InkScale& scale) const {
    if (fullest_ <= kInkFrom) {
        return;
    }
    std::array<std::vector<std::size_t>, kInkLevels> levels;
    for (std::size_t cell = 0; cell < counts_.size(); ++cell) {
        const double alpha = scale.Alpha(counts_[cell]);
        if (alpha > 0) {
            const auto level = static_cast<std::size_t>(
                std::clamp(std::lround(alpha * kInkLevels), 1L, long{kInkLevels}) - 1);
            levels[level].push_back(cell);
        }
    }
    const auto columns = static_cast<std::size_t>(grid_.Columns());
    for (std::size_t level = 0; level < levels.size(); ++level) {
        if (levels[level].empty()) {
            continue;
        }
        for (const std::size_t cell : levels[level]) {
            const auto column = static_cast<double>(cell % columns);
            const auto row = static_cast<double>(cell / columns);
            double left = grid_.Left() + column * kDensityCell;
            double top = grid_.Top() + row * kDensityCell;
            double right = left + kDensityCell;
            double bottom = top + kDensityCell;
            SnapToPixel(context, left, top);
            SnapToPixel(context, right, bottom);
            cairo_rectangle(context, left, top, right - left, bottom - top);
        }
        cairo_set_source_rgba(context, colour.red / 255.0, colour.green / 255.0,
                              colour.blue / 255.0, double(level + 1) / kInkLevels);
        cairo_fill(context);
    }
}

}  // namespace tarvelin

#include "ui/window_placement.h"

#include <algorithm>

namespace tarvelin::ui {

namespace {

constexpr int kGap = 8;

// Where a window goes along one axis of the screen, [low, high).
struct Span {
    int start;
    int length;
};

// Beside the anchor's [anchorStart, anchorEnd): after it, else before it, else on the roomier
// side made shorter, down to `smallest`; moved within the screen where even that does not fit.
Span Beside(int anchorStart, int anchorEnd, int low, int high, int wanted, int smallest) {
    const int after = high - (anchorEnd + kGap);
    const int before = anchorStart - kGap - low;
    const bool isAfter = after >= wanted || (before < wanted && after >= before);
    const int length =
        std::min(std::max({std::min(wanted, isAfter ? after : before), smallest, 0}), high - low);
    const int start = isAfter ? anchorEnd + kGap : anchorStart - kGap - length;
    return {std::clamp(start, low, high - length), length};
}

// Level with the anchor's start, moved as far as the screen's end requires.
Span Along(int anchorStart, int low, int high, int length) {
    return {std::clamp(anchorStart, low, high - length), length};
}

}  // namespace

QRect PlaceBeside(const QRect& anchor, QSize wanted, QSize smallest, const QRect& available) {
    const QSize size = wanted.boundedTo(available.size());
    const QSize least = smallest.boundedTo(available.size());
    const int left = available.x();
    const int top = available.y();
    const int right = left + available.width();
    const int bottom = top + available.height();
    const int roomAcross =
        std::max(right - (anchor.x() + anchor.width() + kGap), anchor.x() - kGap - left);
    const int roomUpDown =
        std::max(bottom - (anchor.y() + anchor.height() + kGap), anchor.y() - kGap - top);
    if (roomAcross < least.width() && roomUpDown >= least.height()) {
        const Span y = Beside(anchor.y(), anchor.y() + anchor.height(), top, bottom, size.height(),
                              least.height());
        const Span x = Along(anchor.x(), left, right, size.width());
        return {x.start, y.start, x.length, y.length};
    }
    const Span x =
        Beside(anchor.x(), anchor.x() + anchor.width(), left, right, size.width(), least.width());
    const Span y = Along(anchor.y(), top, bottom, size.height());
    return {x.start, y.start, x.length, y.length};
}

}  // namespace tarvelin::ui

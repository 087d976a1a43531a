/*
 * Computes a window's frame by choosing a side of the anchor, then a width, then a position
 * clamped to the screen.
 */
#include "ui/window_placement.h"

#include <algorithm>

namespace tarvelin::ui {

namespace {

constexpr int kGap = 8;

}  // namespace

QRect PlaceBeside(const QRect& anchor, QSize wanted, QSize smallest, const QRect& available) {
    QSize size = wanted.boundedTo(available.size());
    const int roomRight = available.x() + available.width() - (anchor.x() + anchor.width() + kGap);
    const int roomLeft = anchor.x() - kGap - available.x();
    // Anchor x 100, width 400, screen 0 to 1000, 600 wanted: rooms are 492 and 92, so it goes
    // right at x 508, 492 wide if `smallest` allows.
    const bool right =
        roomRight >= size.width() || (roomLeft < size.width() && roomRight >= roomLeft);
    const int room = right ? roomRight : roomLeft;
    size.setWidth(std::max({std::min(size.width(), room), smallest.width(), 0}));
    // `smallest` may exceed the screen, and std::clamp needs limits in order.
    size = size.boundedTo(available.size());
    int x = right ? anchor.x() + anchor.width() + kGap : anchor.x() - kGap - size.width();
    x = std::clamp(x, available.x(), available.x() + available.width() - size.width());
    const int y =
        std::clamp(anchor.y(), available.y(), available.y() + available.height() - size.height());
    return {QPoint(x, y), size};
}

}  // namespace tarvelin::ui

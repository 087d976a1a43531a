#pragma once

#include <QRect>
#include <QSize>

namespace tarvelin::ui {

// Where a window of `wanted` size goes beside `anchor` (both frames, in screen coordinates)
// within `available`: to its right, else to its left, else on the roomier side made narrower,
// down to `smallest`; over the anchor only where the screen leaves no other room. Its top is
// the anchor's, moved up as far as the screen's bottom requires.
QRect PlaceBeside(const QRect& anchor, QSize wanted, QSize smallest, const QRect& available);

}  // namespace tarvelin::ui

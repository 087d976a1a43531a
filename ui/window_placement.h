#pragma once

#include <QRect>
#include <QSize>

namespace tarvelin::ui {

// Where a window of `wanted` size goes beside `anchor` (both frames, in screen coordinates)
// within `available`: to its right, else to its left, else on the roomier side made narrower,
// down to `smallest`, its top the anchor's, moved up as far as the screen's bottom requires.
// Where neither side has room even for `smallest` but below or above the anchor has, there in
// the same way, its left the anchor's. Over the anchor only where the screen leaves no room.
QRect PlaceBeside(const QRect& anchor, QSize wanted, QSize smallest, const QRect& available);

}  // namespace tarvelin::ui

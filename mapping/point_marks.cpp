/*
 * Each point passes through Add(), which counts it, notes its warnings and files its dot, ring and
 * cross by place. Settle() then turns the gathered densities into looks and one ink scale, which
 * the drawing calls read, so it must run after the last Add() and before any of them. The view,
 * the flags and the hidden set are kept by reference or pointer and must outlive the object.
 */
#include "mapping/point_marks.h"

#include <algorithm>

#include "mapping/map_symbols.h"

namespace tarvelin {

PointsBox PointsBoxOf(const MapView& view) { return PointsBox(view, kLoneMarkSize / 2); }

PointMarks::PointMarks(const MapView& view, PointPick* pick, const PointFlags* flagged,
                       const MapHidden& hidden)
    : PointMarks(view, PointsBoxOf(view), pick, flagged, hidden) {}

// One box serves all three layers, so their grids cover the same area. A cross is 15 * 0.6 = 9
// units across, as large as a lone dot.
PointMarks::PointMarks(const MapView& view, const PointsBox& box, PointPick* pick,
                       const PointFlags* flagged, const MapHidden& hidden)
    : flagged_(flagged),
      hidden_(hidden),
      dots_(box.left, box.top, box.width, box.height),
      rings_(MarkLayer::Kind::kRing, box.left, box.top, box.width, box.height, kLoneMarkSize),
      crosses_(MarkLayer::Kind::kCross, box.left, box.top, box.width, box.height,
               kLoneMarkSize * 0.6),
      spots_(view),
      pick_(pick) {}

std::optional<Spot> PointMarks::Add(const MapPoint& point, MapCounts& counts) {
    // Taken before any return, so that hidden and outside points use up a number too and the
    // ordinals match the order of reading.
    const std::uint64_t ordinal = counts.points++;
    ++counts.perType[point.type];
    const Place place = TruePlace(point);
    const bool inWorld = InWorld(place);
    const bool shown = !hidden_.types[point.type];
    const bool warned = shown && !hidden_.warnings;
    counts.outside += inWorld ? 0 : 1;
    // Ringed as a place the device gets wrong, which a point check flags often is; once,
    // however many reasons there are.
    bool ringed = false;
    if (flagged_ != nullptr && (*flagged_)(ordinal)) {
        ++counts.flagged;
        // A flagged point of a shown type is ringed even when the warnings are hidden; those
        // switch off only the wrapped points' rings and the crosses.
        ringed = shown;
    }
    if (const auto device = DevicePlace(point)) {
        ++counts.wrapped;
        ringed = ringed || warned;
        if (InWorld(*device)) {
            ++counts.wrappedInWorld;
            if (warned) {
                const Spot cross = spots_.At(*device);
                crosses_.Add(cross.x, cross.y);
            }
        }
    }
    // Comes after the cross is added, so a point whose true place is outside the world can still
    // leave a cross, but no ring, dot or pick.
    if (!inWorld || !shown) {
        return std::nullopt;
    }
    const Spot spot = spots_.At(point, place);
    if (ringed) {
        rings_.Add(spot.x, spot.y);
    }
    dots_.Add(spot.x, spot.y);
    if (pick_ != nullptr) {
        pick_->Add(ordinal, spot.x, spot.y);
    }
    return spot;
}

void PointMarks::Settle(MapCounts& counts) {
    dots_.Settle(kLoneDotSize, kFreeDots);
    rings_.Settle();
    crosses_.Settle();
    ink_ = ScaleFor(std::max({dots_.Fullest(), rings_.Fullest(), crosses_.Fullest()}));
    counts.ink = ink_;
}

void PointMarks::DrawInk(cairo_t* context) const {
    dots_.DrawInk(context, kDensityInk, ink_);
    rings_.DrawInk(context, ink_);
    crosses_.DrawInk(context, ink_);
}

}  // namespace tarvelin

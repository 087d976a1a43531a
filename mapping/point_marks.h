#pragma once

#include <cairo.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>

#include "mapping/map_extent.h"
#include "mapping/map_marks.h"
#include "mapping/map_view.h"
#include "mapping/point_pick.h"

namespace tarvelin {

// The warning marks' sizes: beside the few dots drawn with their headings, and among many.
inline constexpr double kFewMarkSize = 15;
inline constexpr double kMarkSize = 10;

// Whether a finding of check concerns the point visited as number `ordinal` (from 0).
using PointFlags = std::function<bool(std::uint64_t ordinal)>;

// What a viewer leaves out of the drawing: the dots of some types, neither drawn nor picked nor
// marked, and the 24-bit warnings layer (the rings and crosses). The legend still counts both.
struct MapHidden {
    std::bitset<256> types;
    bool warnings = false;
};

// What the legend and the title count, gathered while drawing.
struct MapCounts {
    std::uint64_t points = 0;
    std::uint64_t outside = 0;  // true place outside the world's coordinates
    std::uint64_t wrapped = 0;
    std::uint64_t wrappedInWorld = 0;  // of those, read by the device at a place in the world
    std::uint64_t flagged = 0;         // on lines with a finding of check (MapOptions::flagged)
    std::array<std::uint64_t, 256> perType{};
};

// What the drawing pass does for every point, however its dots are drawn: counting, the warning
// marks at both places, and the pick, when one is asked for, with the dots' own places.
class PointMarks {
  public:
    // `flagged`, when given, by ordinal: the points that a finding of check concerns.
    PointMarks(const MapView& view, double size, PointPick* pick, const PointFlags* flagged,
               const MapHidden& hidden)
        : flagged_(flagged),
          hidden_(hidden),
          rings_(MarkLayer::Kind::kRing, view.PlotLeft(), view.PlotTop(), view.PlotWidth(),
                 view.PlotHeight(), size),
          crosses_(MarkLayer::Kind::kCross, view.PlotLeft(), view.PlotTop(), view.PlotWidth(),
                   view.PlotHeight(), size * 0.6),
          view_(view),
          pick_(pick) {}

    // The point's true place when it lies in the world and its type is shown.
    std::optional<Place> Add(const MapPoint& point, MapCounts& counts) {
        const std::uint64_t ordinal = counts.points++;
        ++counts.perType[point.type];
        const Place place = TruePlace(point);
        const bool inWorld = InWorld(place);
        const bool shown = !hidden_.types[point.type];
        const bool warned = shown && !hidden_.warnings;
        counts.outside += inWorld ? 0 : 1;
        // Ringed as a place the device gets wrong, which a point check flags often is.
        if (flagged_ != nullptr && (*flagged_)(ordinal)) {
            ++counts.flagged;
            if (inWorld && shown) {
                rings_.Add(view_.X(place.lon), view_.Y(place.lat));
            }
        }
        if (const auto device = DevicePlace(point)) {
            ++counts.wrapped;
            if (inWorld && warned) {
                rings_.Add(view_.X(place.lon), view_.Y(place.lat));
            }
            if (InWorld(*device)) {
                ++counts.wrappedInWorld;
                if (warned) {
                    crosses_.Add(view_.X(device->lon), view_.Y(device->lat));
                }
            }
        }
        if (!inWorld || !shown) {
            return std::nullopt;
        }
        if (pick_ != nullptr) {
            pick_->Add(ordinal, place.lon, place.lat);
        }
        return place;
    }

    // Rings under the dots, so that every dot stays readable and a ring stands out around its
    // own dot; crosses, sparse as a hatching, over them, so that they show among other points.
    void StrokeRings(cairo_t* context) const { rings_.Stroke(context); }
    void StrokeCrosses(cairo_t* context) const { crosses_.Stroke(context); }

  private:
    const PointFlags* flagged_;
    const MapHidden& hidden_;
    MarkLayer rings_;
    MarkLayer crosses_;
    const MapView& view_;
    PointPick* pick_;
};

}  // namespace tarvelin

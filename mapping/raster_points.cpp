/*
 * Points are drawn in two passes over the source: the first gathers counts and densities, the
 * second gives each dot the look that its surroundings allow. Crowded dots are stamped into a
 * raster from cached masks, while those with visible detail are set aside and drawn last as vector
 * shapes. The looks exist only once the marks are settled, so the passes cannot be merged.
 */
#include "mapping/raster_points.h"

#include <array>
#include <cmath>
#include <vector>

#include "mapping/map_symbols.h"
#include "mapping/stamp_raster.h"
#include "mapping/vector_points.h"

namespace tarvelin {

namespace {

// A shape's value indexes the mask lists directly, so each must stay below this.
constexpr std::size_t kShapes = 4;

// Each type's dot in every size the crowded dots take, whole device pixels across, made as
// they are first needed.
class DotMasks {
  public:
    explicit DotMasks(double scale) : scale_(scale) {}

    // The reference holds until a later call for the same shape, which may grow that list and move
    // its masks; the caller stamps with it at once.
    const Mask& For(std::uint8_t type, double size) {
        const Shape shape = TypeShape(type);
        std::vector<Mask>& masks = masks_[static_cast<std::size_t>(shape)];
        // At least one pixel, so that the index never falls below 0. A size of 9 at scale 2 gives
        // 18 pixels, kept at index 17.
        const auto pixels = std::max<long>(std::lround(size * scale_), 1);
        const auto index = static_cast<std::size_t>(pixels - 1);
        if (index >= masks.size()) {
            masks.resize(index + 1);
        }
        // A side of 0 marks a size not made yet, such as the gaps that growing the list leaves.
        if (masks[index].side == 0) {
            const double line = 1.2 * scale_;
            masks[index] = MakeMask(static_cast<int>(pixels) + 2 + (IsOutline(shape) ? 2 : 0),
                                    [&](cairo_t* context, double centre) {
                                        AddShape(context, shape, centre, centre, double(pixels));
                                        if (IsOutline(shape)) {
                                            cairo_set_line_width(context, line);
                                            cairo_stroke(context);
                                        } else {
                                            cairo_fill(context);
                                        }
                                    });
        }
        return masks[index];
    }

  private:
    double scale_;
    std::array<std::vector<Mask>, kShapes> masks_;
};

}  // namespace

Status DrawRasterPoints(cairo_t* context, const MapView& view, MapSource& source, MapCounts& counts,
                        PointPick* pick, const PointFlags* flagged, const MapHidden& hidden) {
    StampRaster raster(PointsBoxOf(view), DeviceScale(context));
    if (const auto status = raster.Status(); status != CAIRO_STATUS_SUCCESS) {
        return Status::Error(std::string("cannot draw the points: ") +
                             cairo_status_to_string(status));
    }
    PointMarks marks(view, pick, flagged, hidden);
    if (Status counted = source.Read(MapDetail::kTypes,
                                     [&](const MapPoint& point) { marks.Add(point, counts); });
        !counted) {
        // Nothing has been painted on the context yet when the first pass fails.
        return counted;
    }
    marks.Settle(counts);
    // Stamped before the dots, so that the dots lie over the rings.
    marks.StampRings(raster);

    DotMasks masks(raster.Scale());
    std::vector<VectorDot> detailed;
    Status read = source.Read(MapDetail::kHeadings, [&](const MapPoint& point) {
        const Place place = TruePlace(point);
        // The same test as in PointMarks::Add(), so that the dots drawn are those whose density
        // was counted.
        if (!InWorld(place) || hidden.types[point.type]) {
            return;
        }
        const auto [x, y] = marks.SpotAt(point, place);
        const MarkLook* look = marks.DotLook(x, y);
        if (look == nullptr) {
            return;
        }
        if (look->detail > 0) {
            detailed.push_back(DotOf(point, x, y, *look));
        } else if (look->alpha > 0) {
            raster.Stamp(masks.For(point.type, look->size), x, y, TypeColour(point.type),
                         look->alpha);
        }
    });
    // The crosses go into the raster too: over the crowded dots, under the few lone ones.
    marks.StampCrosses(raster);
    // From the bottom up: ink, raster, ticks, detailed dots. This also runs when the second pass
    // failed, so the dots read until then are painted and the failure is still returned.
    marks.DrawInk(context);
    raster.Paint(context);
    DrawTicks(context, detailed);
    DrawVectorDots(context, detailed);
    return read;
}

}  // namespace tarvelin

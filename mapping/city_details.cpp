/*
 * Draws a viewer's aids over a map whose dots are already there; arrows, ids and speed signs keep
 * a fixed size in canvas units at every zoom. FindPointsInView() picks the points to label in one
 * pass over a source and copies each into a PointLabel that stands on its own, which
 * DrawPointLabels() can place later with the view it is given. Both find a point through
 * TruePlace() and the view, so they agree on where it lies.
 */
#include "mapping/city_details.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/same_camera.h"
#include "mapping/map_extent.h"
#include "mapping/map_symbols.h"
#include "mapping/map_text.h"

namespace tarvelin {

namespace {

constexpr double kArrowFrom = 6;  // from the dot's middle, clear of the dot
constexpr double kArrowTip = 26;
constexpr double kArrowHead = 7;
constexpr double kSignRadius = 10;
constexpr double kScaleBarLongest = 120;
constexpr double kInset = 12;
constexpr TextStyle kLabelStyle{11};

// A label where the view puts its point.
struct Shown {
    double x;
    double y;
    // Refers to the caller's label, which has to outlive the Shown.
    const PointLabel& label;
};

void FillBehind(cairo_t* context, double left, double top, double width, double height) {
    cairo_rectangle(context, left, top, width, height);
    cairo_set_source_rgba(context, 1, 1, 1, 0.8);
    cairo_fill(context);
}

void DrawArrows(cairo_t* context, const std::vector<Shown>& points) {
    SetGrey(context, 0.15);
    cairo_set_line_width(context, 1.6);
    for (const Shown& point : points) {
        for (std::size_t i = 0; i < point.label.headings; ++i) {
            const double heading = HeadingRadians(point.label.halfAngles[i]);
            // Headings run clockwise from north while canvas y grows downwards, hence the minus:
            // heading 0 gives (0, -1), straight up, and a quarter turn gives (1, 0), to the right.
            const double east = std::sin(heading);
            const double south = -std::cos(heading);
            const double tipX = point.x + kArrowTip * east;
            const double tipY = point.y + kArrowTip * south;
            cairo_move_to(context, point.x + kArrowFrom * east, point.y + kArrowFrom * south);
            // The shaft stops half a head short of the tip, 22.5 from the dot's middle, so that
            // its blunt end stays under the head.
            cairo_line_to(context, tipX - kArrowHead * 0.5 * east, tipY - kArrowHead * 0.5 * south);
            cairo_stroke(context);
            const double baseX = tipX - kArrowHead * east;
            const double baseY = tipY - kArrowHead * south;
            cairo_move_to(context, tipX, tipY);
            // (-south, east) is the heading turned by a quarter, so the head's two back corners
            // lie 3.15 to either side of the shaft, 19 from the dot's middle.
            cairo_line_to(context, baseX - kArrowHead * 0.45 * south,
                          baseY + kArrowHead * 0.45 * east);
            cairo_line_to(context, baseX + kArrowHead * 0.45 * south,
                          baseY - kArrowHead * 0.45 * east);
            cairo_close_path(context);
            cairo_fill(context);
        }
    }
}

// The device's speed is kept in tens.
void DrawSpeedSign(cairo_t* context, const Shown& point) {
    // Without a new sub-path, cairo would join the arc by a line to any current point that earlier
    // text has left.
    cairo_new_sub_path(context);
    cairo_arc(context, point.x, point.y, kSignRadius, 0, 2 * std::numbers::pi);
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_fill_preserve(context);
    SetColour(context, TypeColour(point.label.type));
    cairo_set_line_width(context, 2.6);
    cairo_stroke(context);
    const std::string speed = DecimalText(std::uint64_t{point.label.speed} * 10);
    SetGrey(context, 0.1);
    DrawText(context, speed, point.x, point.y + 3.5, {speed.size() > 2 ? 8.0 : 10.0, true}, 0.5);
}

// Above the point, beyond its arrows, which may point every way.
void DrawLabel(cairo_t* context, const Shown& point) {
    const std::string id = DecimalText(std::int64_t{point.label.id});
    const double width = TextWidth(context, id, kLabelStyle);
    const double baseline = point.y - kArrowTip - 3;
    // The box reaches from 40 to 26 above the point, so its lower edge is just where an upward
    // arrow's tip ends.
    FillBehind(context, point.x - width / 2 - 2, baseline - 11, width + 4, 14);
    SetGrey(context, 0.1);
    DrawText(context, id, point.x, baseline, kLabelStyle, 0.5);
}

}  // namespace

PointLabel PointLabel::Of(const MapPoint& point) {
    PointLabel label{
        point.lat,   point.lon,
        point.type,  point.id,
        point.speed, static_cast<std::uint8_t>(std::min<std::size_t>(point.halfAngles.size(), 9)),
        {}};
    // Copies the clamped count, so that a tenth heading cannot run past the array; unused places
    // stay zero.
    std::copy_n(point.halfAngles.begin(), label.headings, label.halfAngles.begin());
    return label;
}

bool AtCityZoom(const MapView& view) { return view.PixelsPerDegreeLat() >= kCityZoom; }

Result<PointsInView> FindPointsInView(const MapView& view, MapSource& source,
                                      const MapHidden& hidden, MapDetail detail) {
    PointsInView found;
    std::uint64_t ordinal = 0;
    std::size_t inView = 0;
    const double right = view.PlotLeft() + view.PlotWidth();
    const double bottom = view.PlotTop() + view.PlotHeight();
    Status read = source.Read(detail, [&](const MapPoint& point) {
        // Counted before any point is dropped, so that the number is the point's place in the
        // whole pass, hidden points included.
        const std::uint64_t number = ordinal++;
        const Place place = TruePlace(point);
        const double x = view.X(place.lon);
        const double y = view.Y(place.lat);
        // The count comes last, so that only shown points within the plot raise it. The 201st such
        // point and those after it are not kept, though the pass goes on.
        if (hidden.types[point.type] || !InWorld(place) || x < view.PlotLeft() || x > right ||
            y < view.PlotTop() || y > bottom || ++inView > kLabelledPoints) {
            return;
        }
        found.ordinals.push_back(number);
        found.points.push_back(PointLabel::Of(point));
    });
    if (!read) {
        return read;
    }
    // Too many points is no failure: the caller gets an empty list, not the first 200.
    if (inView > kLabelledPoints) {
        return PointsInView{};
    }
    return found;
}

void DrawPointLabels(cairo_t* context, const MapView& view, const std::vector<PointLabel>& labels) {
    std::vector<Shown> points;
    for (const PointLabel& label : labels) {
        MapPoint point;
        point.lat = label.lat;
        point.lon = label.lon;
        const Place place = TruePlace(point);
        points.push_back({view.X(place.lon), view.Y(place.lat), label});
    }
    cairo_save(context);
    cairo_rectangle(context, view.PlotLeft(), view.PlotTop(), view.PlotWidth(), view.PlotHeight());
    cairo_clip(context);
    // All arrows go first, so that none of them crosses another point's sign or id.
    DrawArrows(context, points);
    const bool signs = view.PixelsPerDegreeLat() >= kStreetZoom;
    for (const Shown& point : points) {
        if (signs) {
            DrawSpeedSign(context, point);
        }
        DrawLabel(context, point);
    }
    cairo_restore(context);
}

// The longest of 1, 2 or 5 times a power of ten metres that is no longer than the bar may be.
void DrawScaleBar(cairo_t* context, const MapView& view) {
    const double metresPerPixel =
        std::numbers::pi / 180 * kEarthRadiusMetres / view.PixelsPerDegreeLat();
    const double longest = metresPerPixel * kScaleBarLongest;
    const double power = std::pow(10, std::floor(std::log10(longest)));
    // At 55 m a pixel the longest is 6600 m and the power 1000, so the bar is 5000 m, about 91
    // pixels, labelled "5 km". These steps keep the bar above 40% of the longest, so above 48
    // pixels.
    const double metres =
        5 * power <= longest ? 5 * power : (2 * power <= longest ? 2 * power : power);
    const double pixels = metres / metresPerPixel;
    const auto whole = static_cast<std::uint64_t>(std::llround(metres));
    const std::string label =
        whole >= 1000 ? DecimalText(whole / 1000) + " km" : DecimalText(whole) + " m";
    // On pixels' middles, so that the bar is crisp.
    const double left = std::floor(view.PlotLeft() + kInset) + 0.5;
    const double base = std::floor(view.PlotTop() + view.PlotHeight() - kInset) + 0.5;
    FillBehind(context, left - 6, base - 22, pixels + 12, 28);
    SetGrey(context, 0.15);
    cairo_set_line_width(context, 1);
    cairo_move_to(context, left, base - 6);
    cairo_line_to(context, left, base);
    cairo_line_to(context, left + pixels, base);
    cairo_line_to(context, left + pixels, base - 6);
    cairo_stroke(context);
    DrawText(context, label, left + pixels / 2, base - 6, kLabelStyle, 0.5);
}

}  // namespace tarvelin

#include "mapping/basemap_drawing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "mapping/map_symbols.h"
#include "mapping/map_text.h"

namespace tarvelin {

namespace {

// Lines are stroked in batches of about this many points, so cairo's path stays small.
constexpr std::size_t kBatchPoints = 20000;

GeoBox BoundsOf(const Polyline& line) {
    GeoBox bounds{line.front().lon, line.front().lat, line.front().lon, line.front().lat};
    for (const LonLat& point : line) {
        bounds.west = std::min(bounds.west, point.lon);
        bounds.east = std::max(bounds.east, point.lon);
        bounds.south = std::min(bounds.south, point.lat);
        bounds.north = std::max(bounds.north, point.lat);
    }
    return bounds;
}

bool Meet(const GeoBox& a, const GeoBox& b) {
    return a.west <= b.east && a.east >= b.west && a.south <= b.north && a.north >= b.south;
}

bool Inside(const GeoBox& inner, const GeoBox& outer) {
    return inner.west >= outer.west && inner.east <= outer.east && inner.south >= outer.south &&
           inner.north <= outer.north;
}

GeoBox Shifted(GeoBox box, double shift) {
    box.west += shift;
    box.east += shift;
    return box;
}

// What the view shows and a little around it, so that what is cut away at its edges lies
// outside the plot. The finest basemap holds a million points, of which a city's view needs
// a few: the rest is left out of the path, and so out of an SVG or PDF.
GeoBox Reach(const MapView& view) {
    GeoBox box = view.Visible();
    const double margin = 0.02 * std::max(box.east - box.west, box.north - box.south);
    return {box.west - margin, box.south - margin, box.east + margin, box.north + margin};
}

// The ring cut to `box` (one side after the other): what fills the box is the same.
Polyline ClipRing(const Polyline& ring, const GeoBox& box) {
    Polyline cut = ring;
    Polyline next;
    const auto side = [&](auto inside, auto crossing) {
        next.clear();
        for (std::size_t i = 0; i < cut.size(); ++i) {
            const LonLat& from = cut[i == 0 ? cut.size() - 1 : i - 1];
            const LonLat& to = cut[i];
            if (inside(to) != inside(from)) {
                next.push_back(crossing(from, to));
            }
            if (inside(to)) {
                next.push_back(to);
            }
        }
        cut.swap(next);
    };
    const auto atLon = [](double lon) {
        return [lon](const LonLat& a, const LonLat& b) {
            return LonLat{lon, a.lat + (b.lat - a.lat) * (lon - a.lon) / (b.lon - a.lon)};
        };
    };
    const auto atLat = [](double lat) {
        return [lat](const LonLat& a, const LonLat& b) {
            return LonLat{a.lon + (b.lon - a.lon) * (lat - a.lat) / (b.lat - a.lat), lat};
        };
    };
    side([&](const LonLat& p) { return p.lon >= box.west; }, atLon(box.west));
    side([&](const LonLat& p) { return p.lon <= box.east; }, atLon(box.east));
    side([&](const LonLat& p) { return p.lat >= box.south; }, atLat(box.south));
    side([&](const LonLat& p) { return p.lat <= box.north; }, atLat(box.north));
    return cut;
}

void AddRing(cairo_t* context, const MapView& view, const Polyline& line, double shift) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const double x = view.X(line[i].lon + shift);
        const double y = view.Y(line[i].lat);
        i == 0 ? cairo_move_to(context, x, y) : cairo_line_to(context, x, y);
    }
}

// A step of more than half the world crosses the date line: the line runs on to the world's
// edge and comes back at the other, instead of being drawn across the map.
// Steps that lie wholly outside `reach` are left out.
void AddLineSplitAtDateLine(cairo_t* context, const MapView& view, const Polyline& line,
                            const GeoBox& reach) {
    bool drawing = false;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const LonLat& from = line[i - 1];
        const LonLat& to = line[i];
        const bool crosses = std::fabs(to.lon - from.lon) > 180;
        const GeoBox step{std::min(from.lon, to.lon), std::min(from.lat, to.lat),
                          std::max(from.lon, to.lon), std::max(from.lat, to.lat)};
        if (!crosses && !Meet(step, reach)) {
            drawing = false;
            continue;
        }
        if (!drawing) {
            cairo_move_to(context, view.X(from.lon), view.Y(from.lat));
            drawing = true;
        }
        if (crosses) {
            const double edge = from.lon > 0 ? 180 : -180;
            const double beyond = to.lon + 2 * edge;
            const double lat =
                from.lat + (to.lat - from.lat) * (edge - from.lon) / (beyond - from.lon);
            cairo_line_to(context, view.X(edge), view.Y(lat));
            cairo_move_to(context, view.X(-edge), view.Y(lat));
        }
        cairo_line_to(context, view.X(to.lon), view.Y(to.lat));
    }
}

void StrokeLines(cairo_t* context, const MapView& view, const std::vector<Polyline>& lines) {
    const GeoBox reach = Reach(view);
    std::size_t pending = 0;
    for (const Polyline& line : lines) {
        if (line.size() < 2) {
            continue;
        }
        AddLineSplitAtDateLine(context, view, line, reach);
        pending += line.size();
        if (pending >= kBatchPoints) {
            cairo_stroke(context);
            pending = 0;
        }
    }
    cairo_stroke(context);
}

void FillLand(cairo_t* context, const MapView& view, const std::vector<Polyline>& rings) {
    // Even-odd, so that lakes and the holes Natural Earth gives as rings stay open.
    cairo_set_fill_rule(context, CAIRO_FILL_RULE_EVEN_ODD);
    const GeoBox reach = Reach(view);
    for (const Polyline& ring : rings) {
        if (ring.empty()) {
            continue;
        }
        const GeoBox bounds = BoundsOf(ring);
        // A ring unwrapped across the date line shows again on the world's other side.
        for (const double shift : {0.0, -360.0, 360.0}) {
            const GeoBox reachHere = Shifted(reach, -shift);
            if (Inside(bounds, reachHere)) {
                AddRing(context, view, ring, shift);
            } else if (Meet(bounds, reachHere)) {
                AddRing(context, view, ClipRing(ring, reachHere), shift);
            } else {
                continue;
            }
            cairo_close_path(context);
        }
        cairo_fill(context);
    }
    cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
}

// The smallest of the usual steps that leaves room for a label.
double GraticuleStep(double pixelsPerDegree) {
    static constexpr std::array<double, 20> kSteps = {
        0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1,
        0.2,    0.5,    1,      2,     5,     10,    15,   30,   45,   90,
    };
    for (const double step : kSteps) {
        if (step * pixelsPerDegree >= 90) {
            return step;
        }
    }
    return kSteps.back();
}

int StepDecimals(double step) {
    return std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

// "22.5°N", "113°E", "0°"; the same in every locale.
std::string DegreeLabel(double value, int decimals, const char* positive, const char* negative) {
    char digits[32];
    const double magnitude = std::fabs(value);
    const auto end =
        std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::fixed, decimals)
            .ptr;
    std::string label(digits, end);
    label += "°";
    if (std::string_view(digits, end).find_first_not_of("0.") != std::string_view::npos) {
        label += value > 0 ? positive : negative;
    }
    return label;
}

// The multiples of `step` from `low` to `high`, both within the world's `limit`.
template <typename Visit>
void EachMultiple(double low, double high, double step, double limit, const Visit& visit) {
    const double slack = step * 1e-9;
    for (double k = std::ceil((low - slack) / step); k * step <= high + slack; ++k) {
        const double value = std::clamp(k * step, -limit, limit);
        visit(value);
    }
}

}  // namespace

void DrawWorld(cairo_t* context, const MapView& view, const BasemapLayers& layers) {
    SetShade(context, kLandShade);
    FillLand(context, view, layers.land);
    cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
    SetShade(context, kBorderShade);
    cairo_set_line_width(context, kBorderWidth);
    StrokeLines(context, view, layers.borders);
    SetShade(context, kCoastShade);
    cairo_set_line_width(context, kCoastWidth);
    StrokeLines(context, view, layers.coastlines);
}

void DrawUserLines(cairo_t* context, const MapView& view, const std::vector<Polyline>& lines) {
    SetGrey(context, 0.5);
    cairo_set_line_width(context, 1.2);
    StrokeLines(context, view, lines);
}

void DrawGraticule(cairo_t* context, const MapView& view) {
    const GeoBox& visible = view.Visible();
    const double left = view.PlotLeft();
    const double top = view.PlotTop();
    const double right = left + view.PlotWidth();
    const double bottom = top + view.PlotHeight();
    const TextStyle style{11};
    cairo_set_line_width(context, 1);
    const auto line = [&](double x0, double y0, double x1, double y1) {
        SetGrey(context, 0.8);
        cairo_move_to(context, x0, y0);
        cairo_line_to(context, x1, y1);
        cairo_stroke(context);
        SetGrey(context, 0.3);
    };
    const double lonStep = GraticuleStep(view.PixelsPerDegreeLon());
    EachMultiple(visible.west, visible.east, lonStep, 180, [&](double lon) {
        const double x = std::round(view.X(lon)) + 0.5;
        line(x, top, x, bottom);
        if (view.HasLabels()) {
            DrawText(context, DegreeLabel(lon, StepDecimals(lonStep), "E", "W"), x, bottom + 16,
                     style, 0.5);
        }
    });
    const double latStep = GraticuleStep(view.PixelsPerDegreeLat());
    EachMultiple(visible.south, visible.north, latStep, 90, [&](double lat) {
        const double y = std::round(view.Y(lat)) + 0.5;
        line(left, y, right, y);
        if (view.HasLabels()) {
            DrawText(context, DegreeLabel(lat, StepDecimals(latStep), "N", "S"), left - 6, y + 4,
                     style, 1);
        }
    });
}

}  // namespace tarvelin

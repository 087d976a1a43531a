#include "mapping/map_drawing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

#include "core/number_text.h"
#include "device/record_layout.h"
#include "mapping/cairo_handles.h"
#include "mapping/map_text.h"

namespace tarvelin {

namespace {

constexpr double kHundredThousand = 100000.0;
constexpr double kTitleBand = 40;
constexpr double kLeftBand = 64;        // latitude labels
constexpr double kBottomBand = 28;      // longitude labels
constexpr double kRightBand = 228;      // the legend, which so never hides a point
constexpr double kMarginShare = 0.06;   // of the points' span, on every side
constexpr double kSmallestSpan = 0.02;  // degrees shown around a single point
constexpr double kDotRadius = 4;
constexpr double kTickLength = 14;
constexpr double kWarningRadius = 7;
constexpr int kWarningCell = 4;  // pixels per warning mark when there are many points
constexpr double kLegendLine = 20;
constexpr std::size_t kLegendTypes = 12;
constexpr const char* kFont = "sans-serif";

// Tableau's ten colours without their red, which marks the 24-bit warnings.
constexpr std::array<Rgb, 9> kTypeColours = {{
    {0x4E, 0x79, 0xA7},
    {0xF2, 0x8E, 0x2B},
    {0x59, 0xA1, 0x4F},
    {0x76, 0xB7, 0xB2},
    {0xED, 0xC9, 0x48},
    {0xB0, 0x7A, 0xA1},
    {0x9C, 0x75, 0x5F},
    {0x3B, 0x3B, 0x98},
    {0x8C, 0xD1, 0x7D},
}};

struct Place {
    double lon = 0;
    double lat = 0;
};

bool InWorld(const Place& place) {
    return place.lon >= -180 && place.lon <= 180 && place.lat >= -90 && place.lat <= 90;
}

Place TruePlace(const MapPoint& point) {
    return {point.lon / kHundredThousand, point.lat / kHundredThousand};
}

// Where the device reads the point from the main record's 24 bits, when that is elsewhere.
std::optional<Place> DevicePlace(const MapPoint& point) {
    if (FitsIn24Bits(point.lat) && FitsIn24Bits(point.lon)) {
        return std::nullopt;
    }
    return Place{Low24Bits(point.lon) / kHundredThousand, Low24Bits(point.lat) / kHundredThousand};
}

// The first pass, on places alone: the box the view is fitted to, and how many points and
// warning marks land on the map.
struct Extent {
    std::uint64_t onMap = 0;
    std::uint64_t marksOnMap = 0;
    std::optional<GeoBox> box;

    // False for a place outside the world's coordinates, which is left out.
    bool Include(const Place& place) {
        if (!InWorld(place)) {
            return false;
        }
        if (!box) {
            box = GeoBox{place.lon, place.lat, place.lon, place.lat};
            return true;
        }
        box->west = std::min(box->west, place.lon);
        box->east = std::max(box->east, place.lon);
        box->south = std::min(box->south, place.lat);
        box->north = std::max(box->north, place.lat);
        return true;
    }

    void Add(const MapPoint& point) {
        onMap += Include(TruePlace(point)) ? 1 : 0;
        if (const auto device = DevicePlace(point)) {
            marksOnMap += Include(*device) ? 1 : 0;
        }
    }
};

// What the legend and the title count, gathered while drawing.
struct Counts {
    std::uint64_t points = 0;
    std::uint64_t outside = 0;  // true place outside the world's coordinates
    std::uint64_t wrapped = 0;
    std::array<std::uint64_t, 256> perType{};

    void Add(const MapPoint& point) {
        ++points;
        ++perType[point.type];
        outside += InWorld(TruePlace(point)) ? 0 : 1;
        wrapped += DevicePlace(point) ? 1 : 0;
    }
};

void SetColour(cairo_t* context, const Rgb& colour, double alpha = 1) {
    cairo_set_source_rgba(context, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                          alpha);
}

void SetGrey(cairo_t* context, double level) { cairo_set_source_rgb(context, level, level, level); }

void Font(cairo_t* context, double size, bool bold = false) {
    cairo_select_font_face(context, kFont, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, size);
}

double TextWidth(cairo_t* context, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(context, text.c_str(), &extents);
    return extents.x_advance;
}

// `anchor` 0 puts the text's left end at x, 0.5 its middle, 1 its right end; y is the baseline.
void Text(cairo_t* context, const std::string& text, double x, double y, double anchor = 0) {
    cairo_move_to(context, x - anchor * TextWidth(context, text), y);
    cairo_show_text(context, text.c_str());
}

// The graticule's step: the smallest of the usual ones that leaves room for a label.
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

struct Segment {
    double x0, y0, x1, y1;
};

// One line of the graticule with its label, whose `anchor` is as for Text().
void GraticuleLine(cairo_t* context, const Segment& line, const std::string& label, double labelX,
                   double labelY, double anchor) {
    SetGrey(context, 0.82);
    cairo_move_to(context, line.x0, line.y0);
    cairo_line_to(context, line.x1, line.y1);
    cairo_stroke(context);
    SetGrey(context, 0.3);
    Text(context, label, labelX, labelY, anchor);
}

void DrawGraticule(cairo_t* context, const MapView& view) {
    const GeoBox& visible = view.Visible();
    const double step = GraticuleStep(view.PixelsPerDegree());
    const int decimals = StepDecimals(step);
    const double left = view.PlotLeft();
    const double top = view.PlotTop();
    const double right = left + view.PlotWidth();
    const double bottom = top + view.PlotHeight();
    Font(context, 11);
    cairo_set_line_width(context, 1);
    for (double k = std::ceil(visible.west / step); k * step <= visible.east; ++k) {
        const double x = std::round(view.X(k * step)) + 0.5;
        GraticuleLine(context, {x, top, x, bottom}, DegreeLabel(k * step, decimals, "E", "W"), x,
                      bottom + 16, 0.5);
    }
    for (double k = std::ceil(visible.south / step); k * step <= visible.north; ++k) {
        const double y = std::round(view.Y(k * step)) + 0.5;
        GraticuleLine(context, {left, y, right, y}, DegreeLabel(k * step, decimals, "N", "S"),
                      left - 6, y + 4, 1);
    }
}

void DrawBasemap(cairo_t* context, const MapView& view, const std::vector<Polyline>& lines) {
    SetGrey(context, 0.5);
    cairo_set_line_width(context, 1.2);
    for (const Polyline& line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            const double x = view.X(line[i].lon);
            const double y = view.Y(line[i].lat);
            i == 0 ? cairo_move_to(context, x, y) : cairo_line_to(context, x, y);
        }
        cairo_stroke(context);
    }
}

void DrawWarningMark(cairo_t* context, double x, double y, double radius) {
    cairo_new_sub_path(context);
    cairo_arc(context, x, y, radius, 0, 2 * std::numbers::pi);
}

// Few points: each one a dot with a tick per heading, the warning rings above them all.
bool DrawFewPoints(cairo_t* context, const MapView& view, MapSource& source, Counts& counts,
                   std::string& error) {
    std::vector<Place> warnings;
    const bool read = source.Read(
        MapDetail::kHeadings,
        [&](const MapPoint& point) {
            counts.Add(point);
            if (const auto device = DevicePlace(point); device && InWorld(*device)) {
                warnings.push_back(*device);
            }
            const Place place = TruePlace(point);
            if (!InWorld(place)) {
                return;
            }
            const double x = view.X(place.lon);
            const double y = view.Y(place.lat);
            SetGrey(context, 0.2);
            cairo_set_line_width(context, 1.5);
            for (const std::uint8_t halfAngle : point.halfAngles) {
                const double heading = 2.0 * halfAngle * std::numbers::pi / 180;
                cairo_move_to(context, x, y);
                cairo_line_to(context, x + kTickLength * std::sin(heading),
                              y - kTickLength * std::cos(heading));
            }
            cairo_stroke(context);
            cairo_arc(context, x, y, kDotRadius, 0, 2 * std::numbers::pi);
            SetColour(context, TypeColour(point.type));
            cairo_fill_preserve(context);
            SetGrey(context, 0.2);
            cairo_set_line_width(context, 0.8);
            cairo_stroke(context);
        },
        error);
    SetColour(context, kWarningColour);
    cairo_set_line_width(context, 2);
    for (const Place& place : warnings) {
        DrawWarningMark(context, view.X(place.lon), view.Y(place.lat), kWarningRadius);
    }
    cairo_stroke(context);
    return read;
}

// Many points: every dot is set straight into a raster the size of the plot, so the time per
// point stays tiny and memory depends on the canvas alone; warnings are gathered in cells and
// drawn as rings once per cell.
bool DrawManyPoints(cairo_t* context, const MapView& view, MapSource& source, Counts& counts,
                    std::string& error) {
    const int width = static_cast<int>(std::ceil(view.PlotWidth()));
    const int height = static_cast<int>(std::ceil(view.PlotHeight()));
    CairoSurface layer(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (const auto status = cairo_surface_status(layer.get()); status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot draw the points: ") + cairo_status_to_string(status);
        return false;
    }
    cairo_surface_flush(layer.get());
    unsigned char* pixels = cairo_image_surface_get_data(layer.get());
    const int stride = cairo_image_surface_get_stride(layer.get());
    std::array<std::uint32_t, 256> argb{};
    for (std::size_t type = 0; type < argb.size(); ++type) {
        const Rgb colour = TypeColour(static_cast<std::uint8_t>(type));
        argb[type] = 0xFF000000u | std::uint32_t{colour.red} << 16 |
                     std::uint32_t{colour.green} << 8 | colour.blue;
    }
    const int cellColumns = width / kWarningCell + 1;
    const int cellRows = height / kWarningCell + 1;
    std::vector<bool> warned(static_cast<std::size_t>(cellColumns) * cellRows);
    const double left = view.PlotLeft();
    const double top = view.PlotTop();

    const bool read = source.Read(
        MapDetail::kTypes,
        [&](const MapPoint& point) {
            counts.Add(point);
            if (const auto device = DevicePlace(point); device && InWorld(*device)) {
                const auto column =
                    static_cast<int>(std::floor((view.X(device->lon) - left) / kWarningCell));
                const auto row =
                    static_cast<int>(std::floor((view.Y(device->lat) - top) / kWarningCell));
                if (column >= 0 && column < cellColumns && row >= 0 && row < cellRows) {
                    warned[static_cast<std::size_t>(row) * cellColumns + column] = true;
                }
            }
            const Place place = TruePlace(point);
            if (!InWorld(place)) {
                return;
            }
            const auto cx = static_cast<int>(std::floor(view.X(place.lon) - left));
            const auto cy = static_cast<int>(std::floor(view.Y(place.lat) - top));
            for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, height - 1); ++y) {
                auto* line = reinterpret_cast<std::uint32_t*>(pixels + std::ptrdiff_t{y} * stride);
                for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, width - 1); ++x) {
                    line[x] = argb[point.type];
                }
            }
        },
        error);
    cairo_surface_mark_dirty(layer.get());
    cairo_set_source_surface(context, layer.get(), left, top);
    cairo_paint(context);

    SetColour(context, kWarningColour);
    cairo_set_line_width(context, 2);
    for (int row = 0; row < cellRows; ++row) {
        for (int column = 0; column < cellColumns; ++column) {
            if (warned[static_cast<std::size_t>(row) * cellColumns + column]) {
                DrawWarningMark(context, left + (column + 0.5) * kWarningCell,
                                top + (row + 0.5) * kWarningCell, kWarningRadius - 2);
            }
        }
    }
    cairo_stroke(context);
    return read;
}

std::string Count(std::uint64_t count, const char* one, const char* many) {
    return DecimalText(count) + " " + (count == 1 ? one : many);
}

void DrawLegend(cairo_t* context, const MapView& view, const Counts& counts) {
    struct Line {
        std::string label;
        std::uint64_t count;
        std::optional<Rgb> dot;
        bool ring = false;
    };
    std::vector<Line> lines;
    std::uint64_t otherTypes = 0;
    std::uint64_t otherCount = 0;
    for (std::size_t type = 0; type < counts.perType.size(); ++type) {
        if (counts.perType[type] == 0) {
            continue;
        }
        if (lines.size() < kLegendTypes) {
            lines.push_back({"type " + DecimalText(std::uint64_t{type}), counts.perType[type],
                             TypeColour(static_cast<std::uint8_t>(type))});
        } else {
            ++otherTypes;
            otherCount += counts.perType[type];
        }
    }
    if (otherTypes > 0) {
        lines.push_back({Count(otherTypes, "more type", "more types"), otherCount, std::nullopt});
    }
    lines.push_back({"not in 24 bits", counts.wrapped, std::nullopt, true});
    if (counts.outside > 0) {
        lines.push_back({"outside the map", counts.outside, std::nullopt});
    }

    Font(context, 13);
    double labelWidth = 0;
    double countWidth = 0;
    for (const Line& line : lines) {
        labelWidth = std::max(labelWidth, TextWidth(context, line.label));
        countWidth = std::max(countWidth, TextWidth(context, DecimalText(line.count)));
    }
    const double boxWidth = std::max(30 + labelWidth + 16 + countWidth + 10, kRightBand - 16);
    const double boxHeight = kLegendLine * static_cast<double>(lines.size()) + 10;
    const double boxLeft = view.PlotLeft() + view.PlotWidth() + 12;
    const double boxTop = view.PlotTop();
    cairo_rectangle(context, boxLeft, boxTop, boxWidth, boxHeight);
    cairo_set_source_rgba(context, 1, 1, 1, 0.88);
    cairo_fill_preserve(context);
    SetGrey(context, 0.6);
    cairo_set_line_width(context, 1);
    cairo_stroke(context);

    double y = boxTop + 5 + kLegendLine / 2;
    for (const Line& line : lines) {
        const double markX = boxLeft + 15;
        if (line.dot) {
            cairo_arc(context, markX, y, kDotRadius, 0, 2 * std::numbers::pi);
            SetColour(context, *line.dot);
            cairo_fill(context);
        } else if (line.ring) {
            DrawWarningMark(context, markX, y, kWarningRadius - 1);
            SetColour(context, kWarningColour);
            cairo_set_line_width(context, 2);
            cairo_stroke(context);
        }
        SetGrey(context, 0.1);
        Text(context, line.label, boxLeft + 30, y + 4.5);
        Text(context, DecimalText(line.count), boxLeft + boxWidth - 10, y + 4.5, 1);
        y += kLegendLine;
    }
}

void DrawTitle(cairo_t* context, const MapOptions& options, const MapSource& source,
               const Counts& counts) {
    std::string title = ValidUtf8(options.name) + " — " + Count(counts.points, "point", "points");
    if (const std::string date = source.Date(); date.size() == 8) {
        title += " — dated " + date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6);
    }
    Font(context, 17, true);
    SetGrey(context, 0.1);
    Text(context, title, kLeftBand, 26);
}

void DrawNoPoints(cairo_t* context, const MapView& view) {
    Font(context, 36, true);
    SetGrey(context, 0.35);
    Text(context, "no points", view.PlotLeft() + view.PlotWidth() / 2,
         view.PlotTop() + view.PlotHeight() / 2, 0.5);
}

}  // namespace

Rgb TypeColour(std::uint8_t type) { return kTypeColours[type % kTypeColours.size()]; }

MapView::MapView(double width, double height, const GeoBox& extent)
    : plotLeft_(kLeftBand),
      plotTop_(kTitleBand),
      plotWidth_(std::max(width - kLeftBand - kRightBand, 1.0)),
      plotHeight_(std::max(height - kTitleBand - kBottomBand, 1.0)) {
    const double lonSpan = std::max(extent.east - extent.west, kSmallestSpan);
    const double latSpan = std::max(extent.north - extent.south, kSmallestSpan);
    const double wantedLon = lonSpan * (1 + 2 * kMarginShare);
    const double wantedLat = latSpan * (1 + 2 * kMarginShare);
    // The whole world is the most there is to show.
    scale_ = std::max(std::min(plotWidth_ / wantedLon, plotHeight_ / wantedLat),
                      std::min(plotWidth_ / 360, plotHeight_ / 180));
    const double shownLon = plotWidth_ / scale_;
    const double shownLat = plotHeight_ / scale_;
    // Centred on the points, then moved back inside the world where the world is wider.
    auto place = [](double centre, double shown, double low, double high) {
        double start = centre - shown / 2;
        if (shown <= high - low) {
            start = std::clamp(start, low, high - shown);
        } else {
            start = (low + high) / 2 - shown / 2;
        }
        return start;
    };
    visible_.west = place((extent.west + extent.east) / 2, shownLon, -180, 180);
    visible_.east = visible_.west + shownLon;
    visible_.south = place((extent.south + extent.north) / 2, shownLat, -90, 90);
    visible_.north = visible_.south + shownLat;
}

bool DrawMap(cairo_t* context, double width, double height, MapSource& source,
             const MapOptions& options, std::string& error) {
    Extent extent;
    if (!source.Read(
            MapDetail::kPlaces, [&](const MapPoint& point) { extent.Add(point); }, error)) {
        return false;
    }
    const MapView view(width, height, extent.box.value_or(GeoBox{}));

    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    cairo_save(context);
    cairo_rectangle(context, view.PlotLeft(), view.PlotTop(), view.PlotWidth(), view.PlotHeight());
    cairo_set_source_rgb(context, 0.97, 0.98, 0.99);
    cairo_fill_preserve(context);
    cairo_clip(context);
    if (options.basemap != nullptr) {
        DrawBasemap(context, view, *options.basemap);
    }
    cairo_restore(context);
    DrawGraticule(context, view);

    cairo_save(context);
    cairo_rectangle(context, view.PlotLeft(), view.PlotTop(), view.PlotWidth(), view.PlotHeight());
    cairo_clip(context);
    // The few-points path keeps its warning marks until the end, so they count too.
    Counts counts;
    const bool drawn = extent.onMap + extent.marksOnMap <= kPointsWithHeadings
                           ? DrawFewPoints(context, view, source, counts, error)
                           : DrawManyPoints(context, view, source, counts, error);
    cairo_restore(context);
    if (!drawn) {
        return false;
    }
    if (counts.points == 0) {
        DrawNoPoints(context, view);
    }
    cairo_rectangle(context, view.PlotLeft() + 0.5, view.PlotTop() + 0.5, view.PlotWidth() - 1,
                    view.PlotHeight() - 1);
    SetGrey(context, 0.45);
    cairo_set_line_width(context, 1);
    cairo_stroke(context);
    DrawLegend(context, view, counts);
    DrawTitle(context, options, source, counts);

    if (const auto status = cairo_status(context); status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot draw the map: ") + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace tarvelin

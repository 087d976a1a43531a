#include "web_page/web_page.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/ascii.h"
#include "core/number_text.h"
#include "device/record_layout.h"
#include "io/output_file.h"
#include "mapping/map_extent.h"
#include "mapping/map_legend.h"
#include "mapping/map_symbols.h"
#include "web_page/page_assets.h"
#include "web_page/script_json.h"

namespace tarvelin {

namespace {

using nlohmann::json;

// A point's row in the page's data: [number, lat, lon, type, flags, [values...]], and the
// device's lat and lon after them where kDevicePlace is set; degrees x 100000 as the records
// encode them. page.js reads the same bits.
constexpr unsigned kNotIn24Bits = 1;
constexpr unsigned kFlaggedByCheck = 2;
constexpr unsigned kDevicePlace = 4;  // the device reads the point elsewhere in the world
constexpr unsigned kOutsideWorld = 8;

json PointRow(const MapPoint& point, bool flagged) {
    json values = json::array();
    for (const std::string_view value : point.fields->values) {
        values.push_back(value);
    }
    const bool inWorld = InWorld(TruePlace(point));
    const std::optional<Place> device = DevicePlace(point);
    const bool deviceInWorld = device && InWorld(*device);
    const unsigned flags = (device ? kNotIn24Bits : 0U) | (flagged ? kFlaggedByCheck : 0U) |
                           (deviceInWorld ? kDevicePlace : 0U) | (inWorld ? 0U : kOutsideWorld);
    json row = json::array(
        {point.fields->number, point.lat, point.lon, point.type, flags, std::move(values)});
    if (deviceInWorld) {
        row.push_back(Low24Bits(point.lat));
        row.push_back(Low24Bits(point.lon));
    }
    return row;
}

std::string CssColour(const Rgb& colour) {
    return fmt::format("#{:02x}{:02x}{:02x}", colour.red, colour.green, colour.blue);
}

std::string CssColour(const Shade& shade) {
    return fmt::format("rgb({:.1f}%,{:.1f}%,{:.1f}%)", shade.red * 100, shade.green * 100,
                       shade.blue * 100);
}

const char* ShapeName(Shape shape) {
    switch (shape) {
        case Shape::kSquare:
            return "square";
        case Shape::kTriangle:
            return "triangle";
        case Shape::kDiamond:
            return "diamond";
        case Shape::kDisc:
            break;
    }
    return "disc";
}

// Whether a line comes within `margin` degrees of `box`.
bool Near(const Polyline& line, const GeoBox& box, double margin) {
    return std::any_of(line.begin(), line.end(), [&](const LonLat& at) {
        return at.lon >= box.west - margin && at.lon <= box.east + margin &&
               at.lat >= box.south - margin && at.lat <= box.north + margin;
    });
}

// Lines as flat [lon, lat, lon, lat, ...] arrays in degrees x 100000.
json LinesJson(const std::vector<Polyline>& lines, const GeoBox* near, double margin) {
    json all = json::array();
    for (const Polyline& line : lines) {
        if (near != nullptr && !Near(line, *near, margin)) {
            continue;
        }
        json flat = json::array();
        for (const LonLat& at : line) {
            flat.push_back(std::lround(at.lon * 100000));
            flat.push_back(std::lround(at.lat * 100000));
        }
        all.push_back(std::move(flat));
    }
    return all;
}

// A scale's lines from `minZoom` on; with `near`, only those within kNearMargin degrees of the
// points, and the box they were chosen for.
constexpr double kNearMargin = 10;

json BasemapLayerJson(const BasemapLayers& layers, int minZoom, const GeoBox* near) {
    json box;
    if (near != nullptr) {
        box = {near->west - kNearMargin, near->south - kNearMargin, near->east + kNearMargin,
               near->north + kNearMargin};
    }
    return {{"minZoom", minZoom},
            {"box", std::move(box)},
            {"land", LinesJson(layers.land, near, kNearMargin)},
            {"coastlines", LinesJson(layers.coastlines, near, kNearMargin)},
            {"borders", LinesJson(layers.borders, near, kNearMargin)}};
}

// The scales the pictures take for a view, each from the zoom where a view is about as narrow
// (a 1200-pixel view is 105 degrees of longitude wide at zoom 4, 13 at zoom 7): the coarse and
// the middle one for the whole world; the fine one (a city's) only near the points, and only
// for points that lie together, as it is as large as the others together many times over.
Result<json> BasemapJson(WorldBasemap& world, const MapExtent& extent) {
    struct Scale {
        double span;
        int minZoom;
        bool nearPoints;
    };
    constexpr std::array<Scale, 3> kScales = {{
        {360, 0, false},
        {WorldBasemap::kCoarseFrom, 5, false},
        {WorldBasemap::kFineUpTo, 8, true},
    }};
    const std::optional<GeoBox>& points = extent.box;
    const bool together = points && points->east - points->west <= WorldBasemap::kCoarseFrom;
    json layers = json::array();
    for (const Scale& scale : kScales) {
        if (scale.nearPoints && !together) {
            continue;
        }
        const Result<const BasemapLayers*> read = world.ForSpan(scale.span);
        if (!read) {
            return read.Failure();
        }
        layers.push_back(
            BasemapLayerJson(**read, scale.minZoom, scale.nearPoints ? &*points : nullptr));
    }
    return json{{"layers", std::move(layers)},   {"sea", CssColour(kSeaShade)},
                {"land", CssColour(kLandShade)}, {"border", CssColour(kBorderShade)},
                {"borderWidth", kBorderWidth},   {"coast", CssColour(kCoastShade)},
                {"coastWidth", kCoastWidth}};
}

// "https://tile.example.org:8080" out of the server's template, for the page's content
// security policy; none when it holds a character that the policy or its attribute could
// read as more than a host (the template is the user's, but the page is shared).
std::optional<std::string> TileOrigin(const tiles::TileServer& server) {
    const std::string& url = server.urlTemplate;
    const std::size_t hostStart = url.find("://");
    if (hostStart == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t hostEnd = url.find('/', hostStart + 3);
    const std::string origin = url.substr(0, hostEnd);
    const bool plain = std::all_of(origin.begin(), origin.end(), [](char c) {
        return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '.' || c == '-' || c == ':' ||
               c == '/' || c == '[' || c == ']';
    });
    return plain ? std::optional(origin) : std::nullopt;
}

void WriteDataBlock(OutputFile& output, std::string_view id, std::string_view json) {
    output.Write("<script type=\"application/json\" id=\"");
    output.Write(id);
    output.Write("\">");
    output.Write(json);
    output.Write("</script>\n");
}

}  // namespace

bool IsWebPagePath(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    return EqualIgnoringAsciiCase(extension, ".html") || EqualIgnoringAsciiCase(extension, ".htm");
}

Status WriteWebPage(const std::filesystem::path& target, MapSource& source,
                    const WebPageOptions& options) {
    std::string images = "data:";
    if (options.tiles) {
        const std::optional<std::string> origin = TileOrigin(*options.tiles);
        if (!origin) {
            return Status::Usage("The tile server \"" + options.tiles->urlTemplate +
                                 "\" cannot be named in a web page: its host holds characters "
                                 "other than letters, digits, '.', '-' and ':'");
        }
        images += " " + *origin;
    }
    OutputFile output;
    if (Status opened = output.Open(target); !opened) {
        return opened;
    }
    // The page's own content and the tiles only: should a text of the list ever be read as
    // markup, it could still load nothing else and send nothing.
    output.Write(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src " +
        images +
        "\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>tarvelin</title>\n<style>\n");
    output.Write(kLeafletStyle);
    output.Write("</style>\n<style>\n");
    output.Write(kPageStyle);
    output.Write("</style>\n</head>\n<body>\n<div id=\"map\"></div>\n");

    output.Write("<script type=\"application/json\" id=\"tarvelin-points\">[");
    std::uint64_t count = 0;
    std::array<std::uint64_t, 256> perType{};
    MapExtent extent;
    std::string unit;
    std::vector<std::string> labels;
    if (Status read = source.Read(
            MapDetail::kFields,
            [&](const MapPoint& point) {
                const bool flagged = options.flagged && options.flagged(count);
                output.Write(count == 0 ? "" : ",");
                output.Write(ScriptJson(PointRow(point, flagged)));
                if (count == 0) {
                    unit = point.fields->unit;
                    labels.assign(point.fields->labels.begin(), point.fields->labels.end());
                }
                ++count;
                ++perType[point.type];
                extent.Add(point);
            });
        !read) {
        return read;
    }
    output.Write("]</script>\n");

    json styles = json::object();
    for (std::size_t type = 0; type < perType.size(); ++type) {
        if (perType[type] > 0) {
            const auto code = static_cast<std::uint8_t>(type);
            styles[DecimalText(std::uint64_t{type})] = {{"colour", CssColour(TypeColour(code))},
                                                        {"shape", ShapeName(TypeShape(code))}};
        }
    }
    const json meta = {{"title", MapTitle(options.name, source, count)},
                       {"unit", unit},
                       {"labels", labels},
                       {"styles", std::move(styles)},
                       {"warningColour", CssColour(kWarningColour)},
                       {"markerLimit", kPageMarkerLimit},
                       {"tiles", options.tiles ? json{{"url", options.tiles->urlTemplate},
                                                      {"attribution", options.tiles->attribution}}
                                               : json()}};
    WriteDataBlock(output, "tarvelin-meta", ScriptJson(meta));
    if (options.world != nullptr) {
        Result<json> basemap = BasemapJson(*options.world, extent);
        if (!basemap) {
            return basemap.Failure();
        }
        WriteDataBlock(output, "tarvelin-basemap", ScriptJson(*basemap));
    }
    output.Write(
        "<script>\n/* Leaflet: (c) 2010-2019 Vladimir Agafonkin, (c) 2010-2011 CloudMade. "
        "BSD 2-Clause licence. */\n");
    output.Write(kLeafletScript);
    output.Write("\n</script>\n<script>\n");
    output.Write(kPageScript);
    output.Write("</script>\n</body>\n</html>\n");
    return output.Commit();
}

}  // namespace tarvelin

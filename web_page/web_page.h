#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/status.h"
#include "mapping/map_source.h"
#include "mapping/point_marks.h"
#include "mapping/world_basemap.h"
#include "tiles/tile_server.h"

namespace tarvelin {

// A page's points beyond this many are drawn as a density layer at low zoom, and as markers
// only where the view holds no more than this many.
inline constexpr std::uint64_t kPageMarkerLimit = 200000;

// By the extension, in any case: ".html" or ".htm".
bool IsWebPagePath(const std::filesystem::path& path);

struct WebPageOptions {
    std::string name;               // the title's file name
    PointFlags flagged = nullptr;   // as for MapOptions::flagged
    WorldBasemap* world = nullptr;  // the coastlines under the points; null: none
    // Over the coastlines, where the browser can reach the server; none: no request at all.
    std::optional<tiles::TileServer> tiles = std::nullopt;
};

// Writes one HTML file that holds everything it shows: Leaflet, the points with their fields,
// the types' colours and shapes as the pictures have them, the warnings as a layer of their
// own and the shipped basemap, so that it opens from disk in any browser, with no network.
// The source is read once; the page is placed through the jobs' output writer, whole or not at
// all. Fails naming the file (or the source) and the reason.
Status WriteWebPage(const std::filesystem::path& target, MapSource& source,
                    const WebPageOptions& options);

}  // namespace tarvelin

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"

namespace tarvelin::tiles {

// One tile of the Web Mercator pyramid: at zoom z the world is 2^z x 2^z tiles, x from the
// date line eastwards, y from the north (the XYZ order; MBTiles counts rows from the south).
struct TileKey {
    int z = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;

    friend bool operator==(const TileKey&, const TileKey&) = default;
    friend auto operator<=>(const TileKey&, const TileKey&) = default;
};

// The deepest zoom any tile is asked for: street level, where public servers end.
inline constexpr int kDeepestZoom = 19;

// A raster tile server as the user names it: an http or https address with {z}, {x} and {y}
// where the tile's numbers go, and the text that credits its map data.
struct TileServer {
    std::string urlTemplate;
    std::string attribution;

    std::string TileUrl(const TileKey& key) const;
};

// Checks a template: http or https only, a host that the tile numbers do not choose, each of
// {z}, {x} and {y} at least once and no other placeholder, no spaces or control characters.
// `attribution` as given; none: "© OpenStreetMap contributors" for OpenStreetMap's servers,
// nothing for any other. Fails (a usage failure) saying what is wrong with the template.
Result<TileServer> ParseTileServer(std::string_view urlTemplate,
                                   const std::optional<std::string>& attribution = std::nullopt);

// What the user names with --tiles: a tile server's template (it has "://"), otherwise a file.
bool NamesTileServer(std::string_view text);

}  // namespace tarvelin::tiles

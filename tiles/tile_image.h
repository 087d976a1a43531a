#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace tarvelin::tiles {

// A decoded tile: premultiplied ARGB in native 32-bit words, row after row, as cairo's ARGB32
// image surfaces and Qt's premultiplied images hold them.
struct TileImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The most a tile may take, encoded and decoded: a server or a file that sends more sends no
// tile. Raster tiles are 256 or 512 pixels a side.
inline constexpr std::size_t kLargestTileBytes = 4 << 20;
inline constexpr int kLargestTileSide = 1024;

// Why a tile of more than kLargestTileBytes is refused.
std::string TooManyTileBytes();

// Decodes a PNG or JPEG tile, told by its first bytes (never by a name or a server's word).
// Anything else, a broken image, or one larger than kLargestTileSide fails with the reason.
Result<TileImage> DecodeTile(std::string_view bytes);

}  // namespace tarvelin::tiles

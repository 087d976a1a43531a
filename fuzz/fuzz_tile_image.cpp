// Arbitrary bytes as a tile, as a server or an MBTiles file may send them: decoded whole and
// within bounds, or refused with a reason; never a crash, a read out of bounds or a leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tiles/tile_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const tarvelin::Result<tarvelin::tiles::TileImage> image = tarvelin::tiles::DecodeTile(bytes);
    if (image) {
        if (image->width <= 0 || image->height <= 0 ||
            image->width > tarvelin::tiles::kLargestTileSide ||
            image->height > tarvelin::tiles::kLargestTileSide ||
            image->pixels.size() != static_cast<std::size_t>(image->width) * image->height) {
            __builtin_trap();
        }
    } else if (image.Failure().Message().empty()) {
        __builtin_trap();
    }
    return 0;
}

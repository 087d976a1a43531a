#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "mapping/map_symbols.h"
#include "tiles/tile_server.h"

namespace tarvelin::test {

// A place whose tile at a zoom carries a mark: a magenta square of 21 pixels around the pixel
// the place falls in; every other tile, and the rest of that one, is a plain light green.
struct MarkedPlace {
    double lon;
    double lat;
    tiles::TileKey tile;
    int pixelX;
    int pixelY;
};
MarkedPlace MarkAt(double lon, double lat, int zoom);

// The PNG of `key`: marked where `mark` says, when it is that tile.
std::string TilePng(const tiles::TileKey& key, const std::optional<MarkedPlace>& mark);

// z/x/y out of a path ".../Z/X/Y.png"; none for any other path.
std::optional<tiles::TileKey> KeyOfPath(const std::string& path);

// Adds to an MBTiles file the 7 x 7 tiles around the mark's at its zoom, rows counted from the
// south.
void WriteMbtiles(const std::filesystem::path& file, const MarkedPlace& mark);
// A file of SQL statements `schema` alone.
void WriteMbtilesSchema(const std::filesystem::path& file, const std::string& schema);

// Where the mark is in a picture: the middle of its magenta square, and the middle of the
// point's dot drawn on it (what is neither magenta nor the tiles' green inside the square).
struct FoundMark {
    bool found = false;
    double squareX = 0, squareY = 0;
    double dotX = 0, dotY = 0;
};
FoundMark FindMark(const std::filesystem::path& png);
FoundMark FindMark(int width, int height, const std::function<Rgb(int x, int y)>& at);

}  // namespace tarvelin::test

/*
 * Makes tiles that carry a known mark and finds the mark again in a finished map. MarkAt turns a
 * place into a tile and a pixel within it; TilePng paints tiles green and adds a magenta square to
 * the marked one, for a server to send or for WriteMbtiles to store. FindMark takes the square's
 * bounds from the magenta pixels and the dot from pixels inside them that are neither magenta nor
 * green. The colours in TilePng and the tests in IsMagenta and IsGreen must therefore change
 * together.
 */
#include "tests/tiles/tile_fixtures.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "mapping/cairo_handles.h"
#include "tests/mapping/picture.h"
#include "tiles/web_mercator.h"

namespace tarvelin::test {

namespace {

// The square reaches this far to each side of its middle pixel: 2 * 10 + 1 = 21 pixels across. It
// must stay larger than the dot, which would otherwise cover the edges FindMark measures.
constexpr int kHalfMark = 10;
constexpr Rgb kGreen{200, 230, 200};

bool IsMagenta(const Rgb& c) { return c.red > 230 && c.green < 30 && c.blue > 230; }
// Accepts 195 to 205 for red and blue and 225 to 235 for green, so slight changes from drawing the
// tile into the map still pass.
bool IsGreen(const Rgb& c) {
    return std::abs(c.red - kGreen.red) < 6 && std::abs(c.green - kGreen.green) < 6 &&
           std::abs(c.blue - kGreen.blue) < 6;
}

// Cairo hands over the PNG in pieces, one call for each, so they are appended to the string that
// `closure` points to.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

MarkedPlace MarkAt(double lon, double lat, int zoom) {
    // The world is 2^zoom tiles wide, so x and y count tiles: the whole part names the tile, the
    // fraction the pixel in it. Longitude 113.91234 at zoom 16 gives x of about 53505.11, which is
    // column 53505 and a pixel 0.11 of the way across.
    const double count = std::ldexp(1.0, zoom);
    const double x = tiles::MercatorX(lon) * count;
    const double y = tiles::MercatorY(lat) * count;
    return {lon,
            lat,
            {zoom, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)},
            static_cast<int>((x - std::floor(x)) * tiles::kTilePixels),
            static_cast<int>((y - std::floor(y)) * tiles::kTilePixels)};
}

std::string TilePng(const tiles::TileKey& key, const std::optional<MarkedPlace>& mark) {
    CairoSurface surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, tiles::kTilePixels, tiles::kTilePixels));
    CairoContext context(cairo_create(surface.get()));
    SetColour(context.get(), kGreen);
    cairo_paint(context.get());
    // The square is painted on this one tile and not carried over to its neighbours. A mark within
    // 10 pixels of the edge would lose a part of it and shift the centre FindMark computes, so
    // tests need places farther in.
    if (mark && mark->tile == key) {
        cairo_set_source_rgb(context.get(), 1, 0, 1);
        cairo_rectangle(context.get(), mark->pixelX - kHalfMark, mark->pixelY - kHalfMark,
                        2 * kHalfMark + 1, 2 * kHalfMark + 1);
        cairo_fill(context.get());
    }
    std::string png;
    cairo_surface_write_to_png_stream(surface.get(), Append, &png);
    return png;
}

std::optional<tiles::TileKey> KeyOfPath(const std::string& path) {
    int z = 0;
    unsigned x = 0;
    unsigned y = 0;
    std::size_t from = path.size();
    // Steps back over three slashes from the end, so a longer path works too: in "/a/5/0/3.png"
    // the scan starts at "/5".
    for (int slashes = 0; slashes < 3; ++slashes) {
        // When `from` is 0 the last slash found was the first character. `from - 1` would then
        // wrap round and rfind would search the whole path again.
        if (from == 0 || (from = path.rfind('/', from - 1)) == std::string::npos) {
            return std::nullopt;
        }
    }
    if (std::sscanf(path.c_str() + from, "/%d/%u/%u.png", &z, &x, &y) != 3) {
        return std::nullopt;
    }
    return tiles::TileKey{z, x, y};
}

void WriteMbtilesSchema(const std::filesystem::path& file, const std::string& schema) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error("cannot make the MBTiles fixture");
    }
    sqlite3_close(db);
}

void WriteMbtiles(const std::filesystem::path& file, const MarkedPlace& mark) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        throw std::runtime_error("cannot make the MBTiles fixture");
    }
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS metadata (name TEXT, value TEXT);"
                 "INSERT INTO metadata VALUES ('format', 'png'), ('attribution', 'Test tiles');"
                 "CREATE TABLE IF NOT EXISTS tiles (zoom_level INTEGER, tile_column INTEGER,"
                 " tile_row INTEGER, tile_data BLOB);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    // MBTiles numbers rows from the south and TileKey from the north, so row y is stored as last -
    // y: at zoom 16, row 0 becomes 65535.
    const std::int64_t last = (std::int64_t{1} << mark.tile.z) - 1;
    for (std::int64_t dy = -3; dy <= 3; ++dy) {
        for (std::int64_t dx = -3; dx <= 3; ++dx) {
            const std::int64_t x = mark.tile.x + dx;
            const std::int64_t y = mark.tile.y + dy;
            // At low zooms the block of 7 by 7 tiles reaches past the edge of the world; at zoom 1
            // just 4 of the 49 are left. The signed 64-bit type lets a column left of 0 show as
            // negative instead of wrapping.
            if (x < 0 || y < 0 || x > last || y > last) {
                continue;
            }
            const std::string png = TilePng(
                {mark.tile.z, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)}, mark);
            sqlite3_bind_int(insert, 1, mark.tile.z);
            sqlite3_bind_int64(insert, 2, x);
            sqlite3_bind_int64(insert, 3, last - y);
            // SQLITE_TRANSIENT makes SQLite take a copy, as the binding lasts into the next turn
            // of the loop and `png` does not.
            sqlite3_bind_blob(insert, 4, png.data(), static_cast<int>(png.size()),
                              SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

FoundMark FindMark(const std::filesystem::path& png) {
    const Picture picture(png);
    return FindMark(picture.Width(), picture.Height(),
                    [&picture](int x, int y) { return picture.At(x, y); });
}

FoundMark FindMark(int width, int height, const std::function<Rgb(int x, int y)>& at) {
    FoundMark found;
    // The bounds start inside out, so the first magenta pixel sets all four, and `right` stays at
    // -1 when there is none.
    int left = width;
    int top = height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (IsMagenta(at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return found;
    }
    // Half a pixel turns indexes into the centre of the area: columns 40 to 60 give 50.5, the
    // middle of pixel 50. The dot's sums below add the same half.
    found.squareX = (left + right) / 2.0 + 0.5;
    found.squareY = (top + bottom) / 2.0 + 0.5;
    double sumX = 0;
    double sumY = 0;
    int dots = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const Rgb colour = at(x, y);
            // Blended pixels at the dot's rim count as dot too. The mean of all these pixel
            // centres is the dot's centre as long as its shape is symmetric.
            if (!IsMagenta(colour) && !IsGreen(colour)) {
                sumX += x + 0.5;
                sumY += y + 0.5;
                ++dots;
            }
        }
    }
    // A square without a dot also counts as not found, though squareX and squareY are set.
    found.found = dots > 0;
    found.dotX = dots > 0 ? sumX / dots : 0;
    found.dotY = dots > 0 ? sumY / dots : 0;
    return found;
}

}  // namespace tarvelin::test

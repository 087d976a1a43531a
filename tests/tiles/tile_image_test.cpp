/*
 * Decodes pictures drawn on the spot with cairo, JPEG files from the test data folder and cut or
 * foreign bytes, and checks either the pixels or the reason given in the failure. Png draws on a
 * cairo surface and collects the encoded bytes in a string through Append, so the PNG inputs need
 * no files.
 */
#include "tiles/tile_image.h"

#include <gtest/gtest.h>

#include <string>

#include "mapping/cairo_handles.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::tiles {
namespace {

// Cairo may hand over the PNG in several pieces, so each is appended; the closure is the string
// whose address Png passes.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A PNG of width x height whose first pixel is half-transparent red.
std::string Png(int width, int height) {
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    CairoContext context(cairo_create(surface.get()));
    cairo_set_source_rgba(context.get(), 1, 0, 0, 0.5);
    cairo_rectangle(context.get(), 0, 0, 1, 1);
    cairo_fill(context.get());
    std::string png;
    cairo_surface_write_to_png_stream(surface.get(), Append, &png);
    return png;
}

std::string DataFile(const char* name) {
    return test::ReadFile(std::filesystem::path(TARVELIN_TEST_DATA_DIR) / name);
}

TEST(TileImage, DecodesPngAndJpegPremultiplied) {
    const Result<TileImage> png = DecodeTile(Png(256, 256));
    ASSERT_TRUE(png) << png.Failure().Message();
    EXPECT_EQ(png->width, 256);
    EXPECT_EQ(png->pixels.size(), 256u * 256u);
    // Alpha is the top byte. Half of 255 is 127.5, so 127 to 129 passes; red must match it because
    // it is premultiplied, where a plain red would read 255.
    EXPECT_NEAR(static_cast<int>(png->pixels[0] >> 24), 128, 1);
    EXPECT_NEAR(static_cast<int>(png->pixels[0] >> 16 & 0xff), 128, 1);
    // A new ARGB32 surface starts cleared, so the pixel beside the 1 x 1 rectangle stays zero in
    // every channel.
    EXPECT_EQ(png->pixels[1], 0u);
    const Result<TileImage> jpeg = DecodeTile(DataFile("tile-gray.jpg"));
    ASSERT_TRUE(jpeg) << jpeg.Failure().Message();
    EXPECT_EQ(jpeg->width, 8);
    EXPECT_EQ(jpeg->pixels[0] >> 24, 0xffu);
}

TEST(TileImage, WhatIsNoTileFailsWithItsReason) {
    const std::string png = Png(64, 64);
    const std::string jpeg = DataFile("tile-gray.jpg");
    // Cut inputs keep their opening signature, so they must fail as broken rather than as an
    // unknown format. The last row is one byte over the limit and must be refused for its size.
    const struct {
        std::string bytes;
        std::string reason;
    } cases[] = {
        {Png(2000, 1), "more than a tile can be"},
        {png.substr(0, png.size() / 2), "broken PNG"},
        {jpeg.substr(0, 40), "broken JPEG"},
        {jpeg.substr(0, jpeg.size() - 20), "broken JPEG"},
        {DataFile("tile-cmyk.jpg"), "broken JPEG"},
        {"GIF89a", "neither a PNG nor a JPEG"},
        {"", "neither a PNG nor a JPEG"},
        {std::string(kLargestTileBytes + 1, '\xff'), "more than 4 MB"},
    };
    for (const auto& [bytes, reason] : cases) {
        const Result<TileImage> image = DecodeTile(bytes);
        ASSERT_FALSE(image) << reason;
        EXPECT_NE(image.Failure().Message().find(reason), std::string::npos)
            << image.Failure().Message();
    }
}

}  // namespace
}  // namespace tarvelin::tiles

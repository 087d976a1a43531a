/*
 * Turns PNG files into pixels a test can count, and draws maps into such files. A Picture decodes
 * its file once with cairo, and the counts and the mean then read that surface through At, which
 * bounds-checks each pixel, so a rectangle or square may hang over the edge of the image.
 * DrawPicture draws on a surface in memory and DrawnFile goes through OpenMapSource and
 * WriteMapPicture. Both end by reading the written PNG back, so what is judged has been through
 * the file.
 */
#include "tests/mapping/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "mapping/map_file.h"
#include "tests/support/succeeded.h"

namespace tarvelin::test {

// Cairo reports a missing or broken file through the surface's status, not a null pointer, so
// construction does not fail and Loaded has to be asked.
Picture::Picture(const std::filesystem::path& png)
    : surface_(cairo_image_surface_create_from_png(png.c_str())) {}

bool Picture::Loaded() const {
    return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS;
}

int Picture::Width() const { return cairo_image_surface_get_width(surface_.get()); }

int Picture::Height() const { return cairo_image_surface_get_height(surface_.get()); }

Rgb Picture::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
        return {};
    }
    // Rows are stride bytes apart, which may be more than four times the width, so y steps in
    // bytes and only x steps in whole pixels.
    const unsigned char* row =
        cairo_image_surface_get_data(surface_.get()) +
        static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_.get());
    // Cairo keeps a pixel as one native 32-bit number with red in bits 16 to 23: 0xFFC81E28 gives
    // 200, 30, 40. The top byte, alpha, is dropped.
    const auto pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
            static_cast<std::uint8_t>(pixel)};
}

int Picture::CountNear(double x, double y, int reach, const Rgb& colour) const {
    // A plain cast would round -0.5 up to 0, while floor gives -1. Around (10.7, 4.2) a reach of 2
    // covers x 8 to 12 and y 2 to 6, 25 pixels.
    const int cx = static_cast<int>(std::floor(x));
    const int cy = static_cast<int>(std::floor(y));
    int count = 0;
    for (int py = cy - reach; py <= cy + reach; ++py) {
        for (int px = cx - reach; px <= cx + reach; ++px) {
            count += At(px, py) == colour ? 1 : 0;
        }
    }
    return count;
}

int Picture::CountWarningNear(double x, double y, int reach) const {
    const int cx = static_cast<int>(std::floor(x));
    const int cy = static_cast<int>(std::floor(y));
    return CountWarning(cx - reach, cy - reach, 2 * reach + 1, 2 * reach + 1);
}

int Picture::CountWarning(int left, int top, int width, int height) const {
    int count = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const Rgb pixel = At(x, y);
            // Red must be strong and stand clear of both other channels: (255, 128, 128) counts,
            // the paler (255, 200, 200) does not, as 55 is not above 60.
            count += pixel.red > 180 && pixel.red - pixel.green > 60 && pixel.red - pixel.blue > 50
                         ? 1
                         : 0;
        }
    }
    return count;
}

DrawnPicture DrawPicture(MapSource& source, const MapOptions& options, int width, int height,
                         const std::filesystem::path& png) {
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    CairoContext context(cairo_create(surface.get()));
    const Result<DrawnMap> drawn = DrawMap(context.get(), width, height, source, options);
    // These checks do not end the function, so a failed drawing still has to return something: an
    // empty DrawnMap stands in below, since drawn holds no value to dereference.
    EXPECT_TRUE(Succeeded(drawn.Failure()));
    EXPECT_EQ(cairo_surface_write_to_png(surface.get(), png.c_str()), CAIRO_STATUS_SUCCESS);
    return {drawn ? *drawn : DrawnMap{MapView(width, height, GeoBox{}), nullptr, {}, {}, {}},
            Picture(png)};
}

int Picture::CountDarker(int left, int top, int width, int height, int level) const {
    int count = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const Rgb pixel = At(x, y);
            // The brightest channel decides, so a pure red of 200 is not darker than 100.
            count += std::max({pixel.red, pixel.green, pixel.blue}) < level ? 1 : 0;
        }
    }
    return count;
}

int Picture::CountLighter(int left, int top, int width, int height, int level) const {
    int count = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const Rgb pixel = At(x, y);
            // The dimmest channel decides here, so a pixel with channels on both sides of the
            // level is counted neither here nor by CountDarker.
            count += std::min({pixel.red, pixel.green, pixel.blue}) >= level ? 1 : 0;
        }
    }
    return count;
}

double Picture::MeanLevel(int left, int top, int width, int height) const {
    double sum = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const Rgb pixel = At(x, y);
            sum += (pixel.red + pixel.green + pixel.blue) / 3.0;
        }
    }
    // The area must not be zero. It is multiplied as double, so that a large one cannot overflow
    // int.
    return sum / (double(width) * height);
}

Picture DrawnFile(const std::filesystem::path& source, const std::filesystem::path& png, int width,
                  int height, const MapOptions& options) {
    const auto opened = OpenMapSource(source);
    // GoogleTest's ASSERT macros need a function returning void, hence EXPECT here and the
    // separate test of the source before it is dereferenced.
    EXPECT_TRUE(Succeeded(opened.Failure()));
    if (opened) {
        EXPECT_TRUE(
            Succeeded(WriteMapPicture(png, PictureFormat::kPng, width, height, **opened, options)));
    }
    Picture picture(png);
    EXPECT_TRUE(picture.Loaded());
    return picture;
}

}  // namespace tarvelin::test

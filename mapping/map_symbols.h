#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>

namespace tarvelin {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Rgb&) const = default;
};

// A type's dot: a colour, and once the colours are used up a shape, so that kDistinctTypes
// types in a row all look different.
enum class Shape { kDisc, kSquare, kTriangle, kDiamond };
Rgb TypeColour(std::uint8_t type);
Shape TypeShape(std::uint8_t type);
inline constexpr int kDistinctTypes = 36;

// Warnings: points whose latitude or longitude the main record's 24 bits do not hold.
inline constexpr Rgb kWarningColour{0xE0, 0x00, 0x1B};

// The heading the device reads from a stored half angle, in radians clockwise from north.
double HeadingRadians(std::uint8_t halfAngle);

void SetColour(cairo_t* context, const Rgb& colour);
void SetGrey(cairo_t* context, double level);
// The sea under the basemap, and under tiles that did not come.
void SetSea(cairo_t* context);

// Adds the type's shape of about `size` pixels across around (x, y) to the path. A square is
// an outline, to be stroked; the others are to be filled (see IsOutline).
void AddShape(cairo_t* context, Shape shape, double x, double y, double size);
bool IsOutline(Shape shape);

// The same shapes for a raster of small dots: rows of five pixels, bit 4 the leftmost.
using Stencil = std::array<std::uint8_t, 5>;
const Stencil& ShapeStencil(Shape shape);

}  // namespace tarvelin

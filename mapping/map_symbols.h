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
// Cells of many dots: near black with a touch of blue, apart from every type's colour and the
// warnings' red.
inline constexpr Rgb kDensityInk{0x1C, 0x22, 0x3A};

// The heading the device reads from a stored half angle, in radians clockwise from north.
double HeadingRadians(std::uint8_t halfAngle);

void SetColour(cairo_t* context, const Rgb& colour);
void SetGrey(cairo_t* context, double level);

// The shipped basemap's colours, as fractions of full intensity: the pictures and the web page
// draw it alike.
struct Shade {
    double red = 0;
    double green = 0;
    double blue = 0;
};
inline constexpr Shade kSeaShade{0.925, 0.953, 0.976};
inline constexpr Shade kLandShade{0.953, 0.945, 0.922};
inline constexpr Shade kBorderShade{0.72, 0.72, 0.74};
inline constexpr Shade kCoastShade{0.45, 0.55, 0.65};
inline constexpr double kBorderWidth = 0.6;
inline constexpr double kCoastWidth = 0.8;
void SetShade(cairo_t* context, const Shade& shade);
// The sea under the basemap, and under tiles that did not come.
void SetSea(cairo_t* context);

// Adds the type's shape of about `size` pixels across around (x, y) to the path. A square is
// an outline, to be stroked; the others are to be filled (see IsOutline).
void AddShape(cairo_t* context, Shape shape, double x, double y, double size);
bool IsOutline(Shape shape);

}  // namespace tarvelin

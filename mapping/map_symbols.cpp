/*
 * Turns a point's type number into a colour and a shape, and puts both on a cairo context.
 * TypeColour takes the remainder by nine and TypeShape the quotient, so together they give each
 * type below kDistinctTypes its own look. The Set functions change the context's source, whereas
 * AddShape only extends its path and leaves the fill or stroke to the caller.
 */
#include "mapping/map_symbols.h"

#include <numbers>

namespace tarvelin {

namespace {

// Tableau's ten colours without their red, which marks the warnings.
constexpr std::array<Rgb, 9> kTypeColours = {{
    {0x4E, 0x79, 0xA7},
    {0xF2, 0x8E, 0x2B},
    {0x59, 0xA1, 0x4F},
    {0x76, 0xB7, 0xB2},
    {0xED, 0xC9, 0x48},
    {0xB0, 0x7A, 0xA1},
    {0x9C, 0x75, 0x5F},
    {0x3B, 0x3B, 0x98},
    {0x8C, 0xD1, 0x7D},
}};
constexpr std::array<Shape, 4> kShapes = {Shape::kDisc, Shape::kSquare, Shape::kTriangle,
                                          Shape::kDiamond};
static_assert(kDistinctTypes == kTypeColours.size() * kShapes.size());

}  // namespace

Rgb TypeColour(std::uint8_t type) { return kTypeColours[type % kTypeColours.size()]; }

// The shape moves on once per nine types: 13 has colour 4 and, as 13 / 9 is 1, a square; 40 wraps
// round to the disc and colour 4 of type 4.
Shape TypeShape(std::uint8_t type) {
    return kShapes[(type / kTypeColours.size()) % kShapes.size()];
}

double HeadingRadians(std::uint8_t halfAngle) { return 2.0 * halfAngle * std::numbers::pi / 180; }

void SetColour(cairo_t* context, const Rgb& colour) {
    cairo_set_source_rgb(context, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

void SetShade(cairo_t* context, const Shade& shade) {
    cairo_set_source_rgb(context, shade.red, shade.green, shade.blue);
}

void SetSea(cairo_t* context) { SetShade(context, kSeaShade); }

void SetGrey(cairo_t* context, double level) { cairo_set_source_rgb(context, level, level, level); }

bool IsOutline(Shape shape) { return shape == Shape::kSquare; }

void AddShape(cairo_t* context, Shape shape, double x, double y, double size) {
    const double half = size / 2;
    // Without a fresh sub-path, cairo_arc would first draw a line from the current point to the
    // disc.
    cairo_new_sub_path(context);
    switch (shape) {
        case Shape::kDisc:
            cairo_arc(context, x, y, half, 0, 2 * std::numbers::pi);
            return;
        case Shape::kSquare:
            // A size of 10 gives a side of 8, from x - 4 to x + 4.
            cairo_rectangle(context, x - half * 0.8, y - half * 0.8, size * 0.8, size * 0.8);
            return;
        case Shape::kTriangle:
            cairo_move_to(context, x, y - half);
            cairo_line_to(context, x + half, y + half * 0.8);
            cairo_line_to(context, x - half, y + half * 0.8);
            break;
        case Shape::kDiamond:
            cairo_move_to(context, x, y - half);
            cairo_line_to(context, x + half, y);
            cairo_line_to(context, x, y + half);
            cairo_line_to(context, x - half, y);
            break;
    }
    cairo_close_path(context);
}

}  // namespace tarvelin

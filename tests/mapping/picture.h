#pragma once

#include <filesystem>
#include <string>

#include "mapping/cairo_handles.h"
#include "mapping/map_drawing.h"

namespace tarvelin::test {

// A PNG read back as a user's viewer would show it.
class Picture {
  public:
    explicit Picture(const std::filesystem::path& png);

    bool Loaded() const;
    int Width() const;
    int Height() const;
    Rgb At(int x, int y) const;
    // Pixels of `colour` in the square of half side `reach` around (x, y).
    int CountNear(double x, double y, int reach, const Rgb& colour) const;
    // Pixels of the warning red, or of it blended into a light background by antialiasing, in
    // the square of half side `reach` around (x, y).
    int CountWarningNear(double x, double y, int reach) const;
    // Pixels darker than `level` (0..255 on every channel) in a rectangle.
    int CountDarker(int left, int top, int width, int height, int level) const;

  private:
    CairoSurface surface_;
};

// The map of `source` drawn with `options` on a width x height image, kept as `png` and read
// back, with what DrawMap says it drew.
struct DrawnPicture {
    DrawnMap map;
    Picture picture;
};
DrawnPicture DrawPicture(MapSource& source, const MapOptions& options, int width, int height,
                         const std::filesystem::path& png);

}  // namespace tarvelin::test

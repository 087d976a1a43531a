#pragma once

#include <filesystem>
#include <string>

#include "mapping/cairo_handles.h"
#include "mapping/map_drawing.h"
#include "mapping/map_symbols.h"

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
    // The same in a rectangle.
    int CountWarning(int left, int top, int width, int height) const;
    // Pixels darker than `level` (0..255 on every channel) in a rectangle.
    int CountDarker(int left, int top, int width, int height, int level) const;
    // Pixels at least as light as `level` on every channel in a rectangle.
    int CountLighter(int left, int top, int width, int height, int level) const;
    // The mean of the channels over a rectangle, 0 (black) to 255.
    double MeanLevel(int left, int top, int width, int height) const;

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
// The map of the file `source` written as the PNG `png` through the picture writer, and read
// back; a failure to draw fails the test.
Picture DrawnFile(const std::filesystem::path& source, const std::filesystem::path& png, int width,
                  int height, const MapOptions& options);

}  // namespace tarvelin::test

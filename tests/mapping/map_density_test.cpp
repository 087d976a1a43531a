#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "mapping/cairo_handles.h"
#include "mapping/map_drawing.h"
#include "mapping/point_density.h"
#include "tests/mapping/picture.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

using test::Picture;

constexpr int kWidth = 800;
constexpr int kHeight = 450;

Picture DrawList(const test::TempDir& dir, const std::string& list) {
    test::WriteFile(dir / "points.txt", list);
    return test::DrawnFile(dir / "points.txt", dir / "map.png", kWidth, kHeight,
                           {.name = "points.txt"});
}

// Seeded, so every run draws the same list.
class Spread {
  public:
    double Next(double low, double high) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return low + (high - low) * static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }

  private:
    std::uint64_t state_ = 20240611;
};

std::string Line(double lon, double lat, int type) {
    return "1," + std::to_string(lon) + "," + std::to_string(lat) + "," + std::to_string(type) +
           ",60,1,90\n";
}

// `count` lines anywhere in `box`, of types 2, 3 and 4 in turn.
std::string Points(Spread& spread, int count, const GeoBox& box) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines +=
            Line(spread.Next(box.west, box.east), spread.Next(box.south, box.north), 2 + i % 3);
    }
    return lines;
}

// As real lists are: 98 % of the points in one country, 2 % over the whole world (three in four
// of those not in 24 bits), as dense on this canvas as a million points are on a big one. The
// country must be clearly darker than the world, the world's background must show between its
// points, and the warnings' red must cover no more than the few points it concerns warrant.
TEST(HonestDensity, ACountryOfMostPointsIsDarkerThanTheWorldsFew) {
    Spread spread;
    std::string list = Points(spread, 147000, {100, 20, 110, 30});
    list += Points(spread, 3000, GeoBox{});
    test::TempDir dir;
    const Picture picture = DrawList(dir, list);

    const MapView view(kWidth, kHeight, GeoBox{});
    const auto left = static_cast<int>(view.PlotLeft());
    const auto top = static_cast<int>(view.PlotTop());
    const auto width = static_cast<int>(view.PlotWidth());
    const auto height = static_cast<int>(view.PlotHeight());
    // The country, a little inside its edges, and the southern half of the world, far from it.
    const auto countryLeft = static_cast<int>(view.X(100.5));
    const auto countryTop = static_cast<int>(view.Y(29.5));
    const int countryWidth = static_cast<int>(view.X(109.5)) - countryLeft;
    const int countryHeight = static_cast<int>(view.Y(20.5)) - countryTop;
    const double country = picture.MeanLevel(countryLeft, countryTop, countryWidth, countryHeight);
    const auto south = static_cast<int>(view.Y(-5));
    const int southHeight = top + height - south;
    const double world = picture.MeanLevel(left, south, width, southHeight);
    EXPECT_LT(country, 140);
    EXPECT_GT(world - country, 80);
    EXPECT_GT(picture.CountLighter(left, south, width, southHeight, 235), width * southHeight / 2);
    EXPECT_LT(picture.CountWarning(left, top, width, height), width * height / 6);
}

// SVG and PDF (up to kVectorPoints) get every dot as a vector shape and the dense cells as
// vector squares; replayed onto pixels, such a picture shows the density as the raster does.
TEST(HonestDensity, VectorPicturesShowItAsPicturesOfPixelsDo) {
    Spread spread;
    std::string list = Points(spread, 20000, {104, 24, 106, 26});
    list += Points(spread, 300, {100, 20, 110, 30});
    test::TempDir dir;
    const Picture pixels = DrawList(dir, list);
    const auto source = OpenMapSource(dir / "points.txt");
    ASSERT_TRUE(test::Succeeded(source.Failure()));
    CairoSurface recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    {
        CairoContext context(cairo_create(recording.get()));
        ASSERT_TRUE(test::Succeeded(
            DrawMap(context.get(), kWidth, kHeight, **source, {.name = "points.txt"}).Failure()));
    }
    CairoSurface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight));
    {
        CairoContext context(cairo_create(image.get()));
        cairo_set_source_surface(context.get(), recording.get(), 0, 0);
        cairo_paint(context.get());
    }
    ASSERT_EQ(cairo_surface_write_to_png(image.get(), (dir / "vector.png").c_str()),
              CAIRO_STATUS_SUCCESS);
    const Picture vector(dir / "vector.png");

    const MapView view(kWidth, kHeight, GeoBox{100, 20, 110, 30});
    const auto left = static_cast<int>(view.X(104.8));
    const auto top = static_cast<int>(view.Y(25.2));
    const int side = static_cast<int>(view.X(105.2)) - left;
    const double dense = pixels.MeanLevel(left, top, side, side);
    EXPECT_LT(dense, 160);
    EXPECT_NEAR(vector.MeanLevel(left, top, side, side), dense, 12);
    const auto plotLeft = static_cast<int>(view.PlotLeft());
    const auto plotTop = static_cast<int>(view.PlotTop());
    const auto width = static_cast<int>(view.PlotWidth());
    const auto height = static_cast<int>(view.PlotHeight());
    EXPECT_NEAR(vector.MeanLevel(plotLeft, plotTop, width, height),
                pixels.MeanLevel(plotLeft, plotTop, width, height), 6);
}

// How a dot is drawn changes little from one crowding to the next, never at a count: no dot
// grows, gains opacity or detail as more points crowd around it, a lone dot shows its detail
// in full, and a crowd of dots is left to the density ink.
TEST(DotLooks, ChangeSmoothlyWithCrowding) {
    const MarkLook lone = LookFor(1, kLoneDotSize, kFreeDots);
    EXPECT_EQ(lone.size, 9);
    EXPECT_EQ(lone.alpha, 1);
    EXPECT_EQ(lone.detail, 1);
    MarkLook last = lone;
    for (double crowding = 1.05; crowding < 1e6; crowding *= 1.05) {
        SCOPED_TRACE(crowding);
        const MarkLook look = LookFor(crowding, kLoneDotSize, kFreeDots);
        EXPECT_LE(look.size, last.size);
        EXPECT_LE(look.alpha, last.alpha);
        EXPECT_LE(look.detail, last.detail);
        EXPECT_LT(last.size - look.size, 0.3);
        EXPECT_LT(last.alpha - look.alpha, 0.05);
        EXPECT_LT(last.detail - look.detail, 0.15);
        last = look;
    }
    EXPECT_EQ(LookFor(10, kLoneDotSize, kFreeDots).detail, 0);
    EXPECT_EQ(last.alpha, 0);
}

// A cluster of about two thousand points, drawn with one point less and one more, looks the
// same: the ticks and outlines have faded with the crowd, not at a count, and do not tangle
// into a dark mass.
TEST(DotLooks, ACrowdLooksTheSameAtAnyCount) {
    test::TempDir dir;
    int dark[2] = {};
    for (const int count : {1999, 2001}) {
        Spread spread;
        const Picture picture = DrawList(dir, Points(spread, count, {100, 30, 101, 30.6}));
        dark[count == 2001 ? 1 : 0] = picture.CountDarker(0, 0, kWidth, kHeight, 100);
    }
    const MapView view(kWidth, kHeight, GeoBox{100, 30, 101, 30.6});
    const double plot = view.PlotWidth() * view.PlotHeight();
    EXPECT_LT(std::abs(dark[0] - dark[1]), plot / 100);
    EXPECT_LT(dark[0], plot / 20);
}

// Points on the world's edge, at 180 degrees west and east and at both poles, are drawn whole:
// their dots reach beyond the frame.
TEST(FrameMargin, KeepsPointsAtTheWorldsEdgeWhole) {
    test::TempDir dir;
    const Picture picture =
        DrawList(dir, Line(-180, 0, 2) + Line(180, 10, 3) + Line(0, 90, 5) + Line(10, -90, 6));
    const MapView view(kWidth, kHeight, GeoBox{});
    const double left = view.PlotLeft();
    const double right = left + view.PlotWidth();
    const double top = view.PlotTop();
    const double bottom = top + view.PlotHeight();
    EXPECT_GT(picture.CountNear(left - 3, view.Y(0), 1, TypeColour(2)), 0);
    EXPECT_GT(picture.CountNear(right + 2, view.Y(10), 1, TypeColour(3)), 0);
    EXPECT_GT(picture.CountNear(view.X(0), top - 3, 1, TypeColour(5)), 0);
    EXPECT_GT(picture.CountNear(view.X(10), bottom + 2, 1, TypeColour(6)), 0);
}

}  // namespace
}  // namespace tarvelin

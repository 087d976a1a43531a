#include "mapping/city_details.h"

#include <gtest/gtest.h>

#include <string>

#include "mapping/map_drawing.h"
#include "tests/mapping/picture.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

using test::Picture;
using test::TempDir;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Drawn {
    MapView view;
    Picture picture;
};

// The map of `list` as a viewer draws it, with or without the aids at city zoom.
Drawn Draw(const TempDir& dir, const std::string& list, bool details, const MapHidden& hidden = {},
           const std::string& name = "map.png") {
    test::WriteFile(dir / "points.txt", list);
    auto source = OpenMapSource(dir / "points.txt");
    EXPECT_TRUE(test::Succeeded(source.Failure()));
    test::DrawnPicture drawn = test::DrawPicture(
        **source, {.name = "points.txt", .hidden = hidden, .cityDetails = details}, kWidth, kHeight,
        dir / name);
    return {drawn.map.view, std::move(drawn.picture)};
}

int Dark(const Drawn& drawn, double x, double y, int width, int height) {
    return drawn.picture.CountDarker(static_cast<int>(x), static_cast<int>(y), width, height, 90);
}

// Pixels that differ between two pictures outside the scale bar's corner of the plot.
int DifferOutsideTheScaleBar(const Drawn& a, const Drawn& b) {
    const double barRight = a.view.PlotLeft() + 150;
    const double barTop = a.view.PlotTop() + a.view.PlotHeight() - 40;
    int differ = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool bar = x < barRight && y > barTop;
            differ += !bar && !(a.picture.At(x, y) == b.picture.At(x, y)) ? 1 : 0;
        }
    }
    return differ;
}

// A few cameras in a street: one heading east at 60 km/h, the other (type 2) north.
constexpr const char* kStreet = "42,114.1000,22.5000,0,60,1,90\n43,114.1040,22.5030,2,80,1,0\n";

TEST(CityDetails, NameTheCamerasOfAStreetWithTheirSpeedsHeadingsAndAScale) {
    TempDir dir;
    const Drawn plain = Draw(dir, kStreet, false, {}, "plain.png");
    const Drawn city = Draw(dir, kStreet, true);
    ASSERT_GE(city.view.PixelsPerDegreeLat(), kStreetZoom);
    const double x = city.view.X(114.1);
    const double y = city.view.Y(22.5);
    // The speed sign: a ring in the type's colour round the number, over the dot.
    EXPECT_GT(city.picture.CountNear(x + 10, y, 1, TypeColour(0)) +
                  city.picture.CountNear(x - 10, y, 1, TypeColour(0)),
              2);
    EXPECT_GT(Dark(city, x - 6, y - 5, 12, 10), 6);
    // The id above it, the arrow east beyond the sign, and the scale bar.
    EXPECT_GT(Dark(city, x - 9, y - 40, 18, 12), 6);
    EXPECT_EQ(Dark(plain, x - 9, y - 40, 18, 12), 0);
    EXPECT_GT(Dark(city, x + 14, y - 2, 12, 4), 4);
    EXPECT_EQ(Dark(city, x - 2, y - 26, 4, 12), 0);  // no arrow north
    const double barLeft = city.view.PlotLeft() + 12;
    const double barBase = city.view.PlotTop() + city.view.PlotHeight() - 12;
    EXPECT_GT(Dark(city, barLeft, barBase - 1, 40, 3), 30);
    EXPECT_EQ(Dark(plain, barLeft, barBase - 1, 40, 3), 0);
    const double northX = city.view.X(114.104);
    const double northY = city.view.Y(22.503);
    EXPECT_GT(Dark(city, northX - 2, northY - 26, 4, 12), 4);

    // A hidden type keeps neither its label nor its arrow.
    MapHidden hidden;
    hidden.types.set(2);
    const Drawn without = Draw(dir, kStreet, true, hidden);
    EXPECT_EQ(Dark(without, northX - 2, northY - 26, 4, 12), 0);
    EXPECT_EQ(Dark(without, northX - 9, northY - 40, 18, 12), 0);
    EXPECT_GT(Dark(without, x - 9, y - 40, 18, 12), 6);
}

// Only the scale bar where more points are in view than can be named, and nothing at all
// below city zoom.
TEST(CityDetails, LeaveCrowdedAndWideViewsAsTheyAre) {
    const auto grid = [](int points) {
        std::string list;
        for (int i = 0; i < points; ++i) {
            list += std::to_string(i) + "," + std::to_string(114.1 + (i % 20) * 0.002) + "," +
                    std::to_string(22.5 + (i / 20) * 0.0015) + ",1,60,1,90\n";
        }
        return list;
    };
    const struct {
        const char* name;
        std::string list;
        bool scaleBar;
    } cases[] = {
        {"more than can be named", grid(static_cast<int>(kLabelledPoints) + 40), true},
        {"a country", "1,100.0,10.0,1,60,1,90\n2,110.0,20.0,2,60,1,0\n", false},
    };
    for (const auto& [name, list, scaleBar] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        const Drawn plain = Draw(dir, list, false, {}, "plain.png");
        const Drawn city = Draw(dir, list, true);
        EXPECT_EQ(DifferOutsideTheScaleBar(plain, city), 0);
        const double barLeft = city.view.PlotLeft() + 12;
        const double barBase = city.view.PlotTop() + city.view.PlotHeight() - 12;
        EXPECT_EQ(Dark(city, barLeft, barBase - 1, 40, 3) > 30, scaleBar);
    }
}

}  // namespace
}  // namespace tarvelin

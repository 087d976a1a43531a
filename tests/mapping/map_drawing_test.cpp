#include "mapping/map_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "device/package_writer.h"
#include "device/record_encoding.h"
#include "mapping/cairo_handles.h"
#include "mapping/map_file.h"
#include "mapping/map_source.h"
#include "tests/mapping/picture.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

using test::Picture;
using test::TempDir;
using test::WriteFile;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Draws `source` into a PNG and reads it back.
Picture Draw(const TempDir& dir, const std::filesystem::path& source) {
    return test::DrawnFile(source, dir / "map.png", kWidth, kHeight, {.name = "points.txt"});
}

// Where a point of the list is drawn, the way the map fits the box of all points.
struct Spot {
    double lon;
    double lat;
    std::uint8_t type;
};

// Mean position of the pixels of one colour left of `right`, where the legend begins.
std::pair<double, double> Centre(const Picture& picture, const Rgb& colour, double right) {
    double sumX = 0;
    double sumY = 0;
    int count = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < right; ++x) {
            if (picture.At(x, y) == colour) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    EXPECT_GT(count, 0);
    return {sumX / count, sumY / count};
}

// Three points: B east of A, C north of A. A lone point is a dot drawn with its outline and
// heading ticks; A with a few more points on it is a smaller dot set into the raster, so both
// ways of drawing are seen.
class KnownPoints : public testing::TestWithParam<int> {};

TEST_P(KnownPoints, LandAtTheirPixelsInTheirTypeColoursNorthUpEastRight) {
    TempDir dir;
    std::string list =
        "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n"
        "1,10.0,40.0,1,60,1,90\n"
        "2,20.0,40.0,2,60,0,0\n"
        "3,10.0,45.0,3,60,2,45\n";
    for (int i = 0; i < GetParam(); ++i) {
        list += "1,10.0,40.0,1,60,1,90\n";
    }
    WriteFile(dir / "points.txt", list);
    const Picture picture = Draw(dir, dir / "points.txt");

    const MapView view(kWidth, kHeight, GeoBox{10, 40, 20, 45});
    for (const Spot& spot : {Spot{10, 40, 1}, Spot{20, 40, 2}, Spot{10, 45, 3}}) {
        SCOPED_TRACE(testing::Message() << "point at " << spot.lon << ", " << spot.lat);
        EXPECT_EQ(
            picture.At(static_cast<int>(view.X(spot.lon)), static_cast<int>(view.Y(spot.lat))),
            TypeColour(spot.type));
    }
    // Independently of the view: east is to the right, north is up, and a degree of longitude
    // is cos(the view's middle latitude, here 42.5) times as long as one of latitude.
    const double right = view.PlotLeft() + view.PlotWidth();
    const auto [ax, ay] = Centre(picture, TypeColour(1), right);
    const auto [bx, by] = Centre(picture, TypeColour(2), right);
    const auto [cx, cy] = Centre(picture, TypeColour(3), right);
    EXPECT_NEAR(ay, by, 1);
    EXPECT_NEAR(ax, cx, 1);
    EXPECT_GT(bx, ax);
    EXPECT_LT(cy, ay);
    EXPECT_NEAR((bx - ax) / 10, std::cos(42.5 * std::numbers::pi / 180) * (ay - cy) / 5, 1);
}

INSTANTIATE_TEST_SUITE_P(LoneAndCrowded, KnownPoints, testing::Values(0, 6));

// A negative longitude: the device reads the low 24 bits, so it puts this point at 167.27216 E.
// The point is marked at its true place and at the device's.
class WarningMarks : public testing::TestWithParam<int> {};

TEST_P(WarningMarks, MarkTheTruePlaceAndTheDevicesPlace) {
    TempDir dir;
    std::string list =
        "1,-0.5,40.0,1,60,1,90\n"
        "2,100.0,10.0,2,60,1,90\n";
    for (int i = 0; i < GetParam(); ++i) {
        list += "2,100.0,10.0,2,60,1,90\n";
    }
    WriteFile(dir / "points.txt", list);
    const Picture picture = Draw(dir, dir / "points.txt");

    // The box holds the true places and the device's: -0.5..167.27216 by 10..40.
    const MapView view(kWidth, kHeight, GeoBox{-0.5, 10, 167.27216, 40});
    EXPECT_GT(picture.CountWarningNear(view.X(167.27216), view.Y(40), 8), 4);
    EXPECT_GT(picture.CountWarningNear(view.X(-0.5), view.Y(40), 8), 4);
    EXPECT_EQ(picture.CountWarningNear(view.X(100), view.Y(10), 8), 0);
    // The marks lie under the dots: the flagged point's own dot is still there.
    EXPECT_GT(picture.CountNear(view.X(-0.5), view.Y(40), 1, TypeColour(1)), 0);
}

// Johannesburg, Sydney and Buenos Aires have negative latitudes, New York and Buenos Aires
// negative longitudes: four points not in 24 bits, each marked where it is, in PNG whether
// few or many points are drawn.
TEST_P(WarningMarks, EveryHemisphereIsMarked) {
    TempDir dir;
    std::string list =
        "1,28.0473,-26.2041,1,60,1,90\n"
        "2,151.2093,-33.8688,2,60,1,90\n"
        "3,-58.3816,-34.6037,3,60,1,90\n"
        "4,-74.0060,40.7128,4,60,1,90\n"
        "5,2.3522,48.8566,5,60,1,90\n";
    for (int i = 0; i < GetParam(); ++i) {
        list += "5,2.3522,48.8566,5,60,1,90\n";
    }
    WriteFile(dir / "points.txt", list);
    const Picture picture = Draw(dir, dir / "points.txt");
    // New York's device place, 93.76616 E, is in the box; the others' lie beyond 90 N.
    const MapView view(kWidth, kHeight, GeoBox{-74.006, -34.6037, 151.2093, 48.8566});
    for (const auto& [lon, lat] : {std::pair{28.0473, -26.2041},
                                   {151.2093, -33.8688},
                                   {-58.3816, -34.6037},
                                   {-74.006, 40.7128},
                                   {93.76616, 40.7128}}) {
        SCOPED_TRACE(testing::Message() << lon << ", " << lat);
        EXPECT_GT(picture.CountWarningNear(view.X(lon), view.Y(lat), 8), 4);
    }
    EXPECT_EQ(picture.CountWarningNear(view.X(2.3522), view.Y(48.8566), 8), 0);
}

// Thousands of flagged points close together (negative latitudes, which the device reads
// beyond 90 N) must leave their dots readable, not paint the region red: every dot shows its
// colour at its place.
TEST(DenseWarnings, LeaveTheDotsReadable) {
    TempDir dir;
    std::string list;
    for (int i = 0; i < 2500; ++i) {
        list += "1," + std::to_string(10 + (i % 50) * 0.2) + "," +
                std::to_string(-40 + (i / 50) * 0.1) + ",2,60,1,90\n";
    }
    WriteFile(dir / "points.txt", list);
    const Picture picture = Draw(dir, dir / "points.txt");
    const MapView view(kWidth, kHeight, GeoBox{10, -40, 19.8, -35.1});
    const double x = view.X(15);
    const double y = view.Y(-37.5);
    const int reach = 20;
    const int area = (2 * reach + 1) * (2 * reach + 1);
    EXPECT_GT(picture.CountWarningNear(x, y, reach), area / 20);
    EXPECT_LT(picture.CountWarningNear(x, y, reach), area / 2);
    int dots = 0;
    int shown = 0;
    for (int i = 0; i < 2500; ++i) {
        const double px = view.X(10 + (i % 50) * 0.2);
        const double py = view.Y(-40 + (i / 50) * 0.1);
        if (std::abs(px - x) <= reach && std::abs(py - y) <= reach) {
            ++dots;
            shown += picture.CountNear(px, py, 1, TypeColour(2)) > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(dots, 4);
    EXPECT_EQ(shown, dots);
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, WarningMarks, testing::Values(0, 2500));

// What a viewer switches off is neither drawn nor picked, and its legend line stays, faded, to
// be switched on again: a type's dots, and the 24-bit warnings (-0.5 is not in 24 bits).
class HiddenLayers : public testing::TestWithParam<int> {};

TEST_P(HiddenLayers, AreLeftOutOfTheDrawingAndThePick) {
    TempDir dir;
    std::string list = "1,-0.5,40.0,0,60,1,90\n2,100.0,10.0,2,60,1,90\n";
    for (int i = 0; i < GetParam(); ++i) {
        list += "1,-0.5,40.0,0,60,1,90\n";
    }
    WriteFile(dir / "points.txt", list);
    const auto source = OpenMapSource(dir / "points.txt");
    ASSERT_TRUE(test::Succeeded(source.Failure()));
    const auto draw = [&](const MapHidden& hidden) {
        test::DrawnPicture drawn =
            test::DrawPicture(**source, {.name = "points.txt", .pick = true, .hidden = hidden},
                              kWidth, kHeight, dir / "map.png");
        return std::pair(std::move(drawn.map), std::move(drawn.picture));
    };
    const MapView view(kWidth, kHeight, GeoBox{-0.5, 10, 167.27216, 40});
    const double plotRight = view.PlotLeft() + view.PlotWidth();
    const Place first{-0.5, 40};
    const Place second{100, 10};

    MapHidden hidden;
    hidden.types.set(2);
    const auto [typeHidden, withoutType] = draw(hidden);
    EXPECT_EQ(withoutType.CountNear(view.X(second.lon), view.Y(second.lat), 6, TypeColour(2)), 0);
    EXPECT_GT(withoutType.CountNear(view.X(first.lon), view.Y(first.lat), 2, TypeColour(0)), 0);
    EXPECT_FALSE(typeHidden.pick->Nearest(view.X(second.lon), view.Y(second.lat), 6));
    EXPECT_TRUE(typeHidden.pick->Nearest(view.X(first.lon), view.Y(first.lat), 6));
    EXPECT_GT(withoutType.CountWarningNear(view.X(first.lon), view.Y(first.lat), 8), 4);

    hidden = {};
    hidden.warnings = true;
    const auto [warningsHidden, withoutWarnings] = draw(hidden);
    EXPECT_EQ(withoutWarnings.CountWarningNear(view.X(first.lon), view.Y(first.lat), 8), 0);
    EXPECT_EQ(withoutWarnings.CountWarningNear(view.X(167.27216), view.Y(40), 8), 0);
    EXPECT_GT(withoutWarnings.CountNear(view.X(second.lon), view.Y(second.lat), 2, TypeColour(2)),
              0);
    // Both lines of the warnings layer and each type's line can be switched; a faded one has
    // no full colour left.
    int types = 0;
    int warnings = 0;
    for (const LegendEntry& entry : warningsHidden.legend) {
        EXPECT_GE(entry.left, plotRight);
        types += entry.type ? 1 : 0;
        warnings += entry.type ? 0 : 1;
    }
    EXPECT_EQ(types, 2);
    EXPECT_EQ(warnings, 2);
    const LegendEntry& lastType = typeHidden.legend[1];
    ASSERT_EQ(lastType.type, 2);
    EXPECT_EQ(withoutType.CountNear(lastType.left + 15, lastType.top + lastType.height / 2, 4,
                                    TypeColour(2)),
              0);
    EXPECT_GT(withoutWarnings.CountNear(lastType.left + 15, lastType.top + lastType.height / 2, 4,
                                        TypeColour(2)),
              0);
}

INSTANTIATE_TEST_SUITE_P(LoneAndCrowded, HiddenLayers, testing::Values(0, 6));

// A tick from the dot toward each heading the device reads: mode "1" one, "2" the heading and
// its opposite, "0" the compass round. Headings count clockwise from north.
TEST(HeadingTicks, PointTheWaysTheRowsHead) {
    const struct {
        const char* line;
        bool north, east, south, west;
    } cases[] = {
        {"1,100.0,10.0,1,60,1,0", true, false, false, false},
        {"1,100.0,10.0,1,60,1,90", false, true, false, false},
        {"1,100.0,10.0,1,60,2,90", false, true, false, true},
        {"1,100.0,10.0,1,60,0,123", true, true, true, true},
    };
    for (const auto& [line, north, east, south, west] : cases) {
        SCOPED_TRACE(line);
        TempDir dir;
        WriteFile(dir / "points.txt", std::string(line) + "\n");
        const Picture picture = Draw(dir, dir / "points.txt");
        const MapView view(kWidth, kHeight, GeoBox{100, 10, 100, 10});
        const int x = static_cast<int>(view.X(100));
        const int y = static_cast<int>(view.Y(10));
        const auto ticked = [&](int dx, int dy) {
            return picture.CountDarker(x + dx - 1, y + dy - 1, 3, 3, 120) > 0;
        };
        EXPECT_EQ(ticked(0, -10), north);
        EXPECT_EQ(ticked(10, 0), east);
        EXPECT_EQ(ticked(0, 10), south);
        EXPECT_EQ(ticked(-10, 0), west);
    }
}

TEST(PackageMap, DrawsTheCompanionsPlacesAndRingsTheMainRecordsPlaces) {
    TempDir dir;
    PackageWriter writer;
    ASSERT_TRUE(test::Succeeded(writer.Open(dir / "dog.bin")));
    writer.WriteHeaders({2024, 2, 29});
    writer.Write(EncodeRecord(PointRow{"1", "-10.0", "20.0", "60", "90", "4"}));
    writer.Write(EncodeRecord(PointRow{"2", "30.0", "50.0", "60", "90", "5"}));
    ASSERT_TRUE(test::Succeeded(writer.Commit()));
    const Picture picture = Draw(dir, dir / "dog.bin");

    // Latitude -10 reads as 157.77216 from 24 bits: off the world, so the box is the true one.
    // A package's points are drawn in the companion's place.
    const MapView view(kWidth, kHeight, GeoBox{20, -10, 50, 30});
    EXPECT_EQ(picture.At(static_cast<int>(view.X(20)), static_cast<int>(view.Y(-10))),
              TypeColour(4));
    EXPECT_EQ(picture.At(static_cast<int>(view.X(50)), static_cast<int>(view.Y(30))),
              TypeColour(5));
}

TEST(EmptyMap, SaysNoPoints) {
    TempDir dir;
    WriteFile(dir / "header-only.txt", "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n");
    WriteFile(dir / "corners.txt", "1,100.0,10.0,2,60,1,90\n2,110.0,20.0,2,60,1,90\n");
    const Picture empty = Draw(dir, dir / "header-only.txt");
    // The middle of the plot, where the notice stands, clear of graticule lines and labels.
    const int left = kWidth / 2 - 60;
    const int top = kHeight / 2 - 30;
    EXPECT_GT(empty.CountDarker(left, top, 120, 40, 160), 100);
    const Picture corners = Draw(dir, dir / "corners.txt");
    EXPECT_EQ(corners.CountDarker(left, top, 120, 40, 160), 0);
}

// However the canvas is shaped, the view stays within the world and the plot within the canvas.
TEST(MapViewBounds, NeverBeyondTheWorld) {
    const struct {
        double width, height;
        GeoBox extent;
    } cases[] = {
        {1600, 900, {-170, -60, 170, 70}}, {600, 1400, {-170, -60, 170, 70}},
        {4000, 600, {-170, -60, 170, 70}}, {1600, 900, {179.9, 89.9, 180, 90}},
        {600, 1400, {10, 60, 10.1, 60.1}},
    };
    for (const auto& [width, height, extent] : cases) {
        SCOPED_TRACE(testing::Message() << width << " x " << height << " at " << extent.west);
        const MapView view(width, height, extent);
        const GeoBox& visible = view.Visible();
        EXPECT_GE(visible.west, -180);
        EXPECT_LE(visible.east, 180);
        EXPECT_GE(visible.south, -90);
        EXPECT_LE(visible.north, 90);
        EXPECT_GE(view.PlotLeft(), 0);
        EXPECT_GE(view.PlotTop(), 0);
        EXPECT_LE(view.LegendLeft() + 216, width + 1e-9);  // the legend's room
        EXPECT_LE(view.PlotTop() + view.PlotHeight(), height);
        // The points' box is inside the view.
        EXPECT_LE(visible.west, extent.west);
        EXPECT_GE(visible.east, extent.east);
        EXPECT_LE(visible.south, extent.south);
        EXPECT_GE(visible.north, extent.north);
    }
}

TEST(TypeSymbols, TellTheFirstTypesApart) {
    for (int a = 0; a < kDistinctTypes; ++a) {
        for (int b = a + 1; b < kDistinctTypes; ++b) {
            const auto ta = static_cast<std::uint8_t>(a);
            const auto tb = static_cast<std::uint8_t>(b);
            EXPECT_FALSE(TypeColour(ta) == TypeColour(tb) && TypeShape(ta) == TypeShape(tb))
                << a << " and " << b;
        }
    }
}

// In SVG the dots stay vectors well past the count that shows headings.
TEST(VectorDots, StayVectorsInSvg) {
    TempDir dir;
    std::string list;
    for (int i = 0; i < 3000; ++i) {
        list += "1," + std::to_string(100 + i * 0.001) + ",10.0,1,60,1,90\n";
    }
    WriteFile(dir / "points.txt", list);
    const auto source = OpenMapSource(dir / "points.txt");
    ASSERT_TRUE(test::Succeeded(source.Failure()));
    ASSERT_TRUE(test::Succeeded(WriteMapPicture(dir / "map.svg", PictureFormat::kSvg, kWidth,
                                                kHeight, **source, {.name = "points.txt"})));
    EXPECT_EQ(test::ReadFile(dir / "map.svg").find("<image"), std::string::npos);
}

}  // namespace
}  // namespace tarvelin

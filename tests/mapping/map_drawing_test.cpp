#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "device/package_writer.h"
#include "device/record_encoding.h"
#include "mapping/map_file.h"
#include "mapping/map_source.h"
#include "tests/mapping/picture.h"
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
    std::string error;
    const auto opened = OpenMapSource(source, error);
    EXPECT_NE(opened, nullptr) << error;
    const auto png = dir / "map.png";
    if (opened != nullptr) {
        EXPECT_TRUE(WriteMapPicture(png, PictureFormat::kPng, kWidth, kHeight, *opened,
                                    {.name = "points.txt"}, error))
            << error;
    }
    Picture picture(png);
    EXPECT_TRUE(picture.Loaded());
    return picture;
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

// Three points: B east of A, C north of A. With few points each is a dot with heading ticks;
// past kPointsWithHeadings the dots go through the raster path, so both are drawn.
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
    // Independently of the view: east is to the right, north is up, and a degree is as long
    // across as it is up.
    const double right = view.PlotLeft() + view.PlotWidth();
    const auto [ax, ay] = Centre(picture, TypeColour(1), right);
    const auto [bx, by] = Centre(picture, TypeColour(2), right);
    const auto [cx, cy] = Centre(picture, TypeColour(3), right);
    EXPECT_NEAR(ay, by, 1);
    EXPECT_NEAR(ax, cx, 1);
    EXPECT_GT(bx, ax);
    EXPECT_LT(cy, ay);
    EXPECT_NEAR((bx - ax) / 10, (ay - cy) / 5, 3);
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, KnownPoints, testing::Values(0, 2500));

// A negative longitude and a latitude of 167.77216 or more: the device reads the low 24 bits,
// so it puts these points at 167.27216 E and at 0.5 N.
class WarningMarks : public testing::TestWithParam<int> {};

TEST_P(WarningMarks, RingTheDevicesPlaceNotTheTruePlace) {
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
    EXPECT_GT(picture.CountNear(view.X(167.27216), view.Y(40), 8, kWarningColour), 4);
    EXPECT_EQ(picture.CountNear(view.X(-0.5), view.Y(40), 8, kWarningColour), 0);
    EXPECT_EQ(picture.CountNear(view.X(100), view.Y(10), 8, kWarningColour), 0);
    EXPECT_GT(picture.CountNear(view.X(-0.5), view.Y(40), 1, TypeColour(1)), 0);
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, WarningMarks, testing::Values(0, 2500));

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
    std::string error;
    ASSERT_TRUE(writer.Open(dir / "dog.bin", error)) << error;
    writer.WriteHeaders({2024, 2, 29});
    writer.Write(EncodeRecord(PointRow{"1", "-10.0", "20.0", "60", "90", "4"}));
    writer.Write(EncodeRecord(PointRow{"2", "30.0", "50.0", "60", "90", "5"}));
    ASSERT_TRUE(writer.Commit(error)) << error;
    const Picture picture = Draw(dir, dir / "dog.bin");

    // Latitude -10 reads as 157.77216 from 24 bits: off the world, so the box is the true one.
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

}  // namespace
}  // namespace tarvelin

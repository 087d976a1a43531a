#include "mapping/point_spots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tarvelin {
namespace {

// Web Mercator's y on the view's canvas, from the formula itself.
double TrueY(const MapView& view, double lat) {
    const double limited = std::clamp(lat, -tiles::kMercatorLimit, tiles::kMercatorLimit);
    const double phi = limited * std::numbers::pi / 180;
    const double world = (1 - std::atanh(std::sin(phi)) / std::numbers::pi) / 2;
    return view.PlotTop() + (world - view.TopY()) * view.WorldPixels();
}

MapPoint PointAt(double lon, double lat) {
    MapPoint point;
    point.lon = static_cast<std::int32_t>(std::lround(lon * kHundredThousand));
    point.lat = static_cast<std::int32_t>(std::lround(lat * kHundredThousand));
    return point;
}

// On the plot and a little beyond, a dot lies within a few hundredths of a pixel of the curve;
// farther out it stays farther out on its side; beyond the square world it lies on its edge,
// as the curve does. From the whole world to a street, near the equator and far from it.
TEST(PointSpotsTest, FollowTheMercatorCurveWhereMarksCanLand) {
    const struct {
        double width, height;
        GeoBox shown;
    } cases[] = {
        {1000, 700, {-180, -85, 180, 85}},
        {1000, 700, {89, -3, 130, 53}},
        {1000, 700, {103, 21, 116, 29}},
        {1600, 900, {113.9, 22.53, 113.92, 22.54}},
        {800, 600, {24.93, 60.16, 24.9301, 60.1601}},
        {300, 120, {-20, 70, 40, 85.05}},
    };
    for (const auto& [width, height, shown] : cases) {
        const MapView view = MapView::Showing(width, height, shown, MapProjection::kWebMercator);
        SCOPED_TRACE(testing::Message()
                     << "view " << view.Visible().south << ".." << view.Visible().north << " at "
                     << view.WorldPixels() << " pixels");
        const PointSpots spots(view);
        const double top = view.PlotTop();
        const double bottom = top + view.PlotHeight();
        // Over the world, and closely around the plot.
        const double south = view.Lat(bottom + 20);
        const double north = std::min(view.Lat(top - 20), 90.0);
        for (int i = 0; i <= 8000; ++i) {
            const double lat =
                i <= 4000 ? -90 + 180.0 * i / 4000 : south + (north - south) * (i - 4000) / 4000;
            const MapPoint point = PointAt(10, lat);
            const Place place = TruePlace(point);
            const double exact = TrueY(view, place.lat);
            const double y = spots.At(point, place).y;
            const double placed = spots.At(place).y;
            if (exact >= top - 8 && exact <= bottom + 8) {
                EXPECT_NEAR(y, exact, 0.02) << lat;
                EXPECT_NEAR(placed, y, 1e-6) << lat;
            } else {
                EXPECT_TRUE(exact < top ? y < top - 8 : y > bottom + 8) << lat << ": " << y;
            }
        }
    }
}

TEST(PointSpotsTest, AreTheViewsOwnInThePlainProjection) {
    const MapView view = MapView::Showing(1000, 700, {89, -3, 130, 53});
    const PointSpots spots(view);
    for (const double lat : {-90.0, -3.0, 20.5, 53.0, 89.99}) {
        const MapPoint point = PointAt(100, lat);
        const Place place = TruePlace(point);
        EXPECT_EQ(spots.At(point, place).y, view.Y(place.lat));
        EXPECT_EQ(spots.At(point, place).x, view.X(place.lon));
    }
}

}  // namespace
}  // namespace tarvelin

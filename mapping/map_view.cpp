#include "mapping/map_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvelin {

namespace {

constexpr double kTitleBand = 40;
constexpr double kLeftBand = 64;        // latitude labels
constexpr double kBottomBand = 28;      // longitude labels
constexpr double kRightBand = 228;      // the legend, which so never hides a point
constexpr double kMarginShare = 0.06;   // of the points' span, on every side
constexpr double kSmallestSpan = 0.02;  // degrees shown around a single point
// Near a pole the cosine goes to 0; a view there is drawn as at 85 degrees.
constexpr double kSmallestCosine = 0.087;

// A small canvas gives up the degree labels, the title and the legend, in this order, where
// each would squeeze the plot below this, and the title where its text would be cut to little
// but an ellipsis.
constexpr double kSmallestPlot = 100;
constexpr double kSmallestTitledWidth = 300;
// Without the title or the legend beside them, the labels at the plot's corners keep room.
constexpr double kTopLabelEdge = 8;
constexpr double kRightLabelEdge = 16;

// The start of a window of `shown` degrees around `centre`, kept within low..high.
double Place(double centre, double shown, double low, double high) {
    return std::clamp(centre - shown / 2, low, high - shown);
}

}  // namespace

MapView::MapView(double width, double height, const GeoBox& extent, MapProjection projection)
    : MapView(width, height, extent, kMarginShare, projection) {}

MapView MapView::Showing(double width, double height, const GeoBox& extent,
                         MapProjection projection) {
    return MapView(width, height, extent, 0, projection);
}

MapView::MapView(double width, double height, const GeoBox& extent, double margin,
                 MapProjection projection) {
    labels_ = width - kLeftBand >= kSmallestPlot && height - kBottomBand >= kSmallestPlot;
    const double left = labels_ ? kLeftBand : 0;
    const double bottom = labels_ ? kBottomBand : 0;
    title_ = width >= kSmallestTitledWidth && height - kTitleBand - bottom >= kSmallestPlot;
    const double top = title_ ? kTitleBand : (labels_ ? kTopLabelEdge : 0);
    const bool legend = width - left - kRightBand >= kSmallestPlot;
    const double right = legend ? kRightBand : (labels_ ? kRightLabelEdge : 0);
    const double areaWidth = std::max(width - left - right, 1.0);
    const double areaHeight = std::max(height - top - bottom, 1.0);
    legendRoom_ = legend ? areaHeight : 0;
    if (projection == MapProjection::kWebMercator) {
        FitMercator(extent, margin, areaWidth, areaHeight);
    } else {
        FitEquirectangular(extent, margin, areaWidth, areaHeight);
    }
    plotLeft_ = left + (areaWidth - plotWidth_) / 2;
    plotTop_ = top + (areaHeight - plotHeight_) / 2;
}

void MapView::FitEquirectangular(const GeoBox& extent, double margin, double areaWidth,
                                 double areaHeight) {
    const double lonWanted =
        std::min(std::max(extent.east - extent.west, kSmallestSpan) * (1 + 2 * margin), 360.0);
    const double latWanted =
        std::min(std::max(extent.north - extent.south, kSmallestSpan) * (1 + 2 * margin), 180.0);
    const double lonCentre = (extent.west + extent.east) / 2;
    const double latCentre = (extent.south + extent.north) / 2;
    // The cosine depends on the view's middle, which the area's shape moves: a few rounds
    // settle it well below a pixel.
    double cosine = std::max(std::cos(latCentre * std::numbers::pi / 180), kSmallestCosine);
    for (int round = 0; round < 4; ++round) {
        latScale_ = std::min(areaWidth / (lonWanted * cosine), areaHeight / latWanted);
        lonScale_ = latScale_ * cosine;
        const double lonShown = std::min(areaWidth / lonScale_, 360.0);
        const double latShown = std::min(areaHeight / latScale_, 180.0);
        visible_.west = Place(lonCentre, lonShown, -180, 180);
        visible_.east = visible_.west + lonShown;
        visible_.south = Place(latCentre, latShown, -90, 90);
        visible_.north = visible_.south + latShown;
        const double middle = (visible_.south + visible_.north) / 2;
        cosine = std::max(std::cos(middle * std::numbers::pi / 180), kSmallestCosine);
    }
    plotWidth_ = (visible_.east - visible_.west) * lonScale_;
    plotHeight_ = (visible_.north - visible_.south) * latScale_;
}

// In world units, where the scale is the same both ways: the box's middle stays in the middle.
void MapView::FitMercator(const GeoBox& extent, double margin, double areaWidth,
                          double areaHeight) {
    using namespace tiles;
    mercator_ = true;
    const double smallest = kSmallestSpan / 360;
    const double westX = MercatorX(extent.west);
    const double eastX = MercatorX(extent.east);
    const double northY = MercatorY(extent.north);
    const double southY = MercatorY(extent.south);
    const double xWanted = std::min(std::max(eastX - westX, smallest) * (1 + 2 * margin), 1.0);
    const double yWanted = std::min(std::max(southY - northY, smallest) * (1 + 2 * margin), 1.0);
    worldPixels_ = std::min(areaWidth / xWanted, areaHeight / yWanted);
    const double xShown = std::min(areaWidth / worldPixels_, 1.0);
    const double yShown = std::min(areaHeight / worldPixels_, 1.0);
    const double leftX = Place((westX + eastX) / 2, xShown, 0, 1);
    topY_ = Place((northY + southY) / 2, yShown, 0, 1);
    visible_ = {LonOfMercatorX(leftX), LatOfMercatorY(topY_ + yShown),
                LonOfMercatorX(leftX + xShown), LatOfMercatorY(topY_)};
    lonScale_ = worldPixels_ / 360;
    const double middle = LatOfMercatorY(topY_ + yShown / 2) * std::numbers::pi / 180;
    latScale_ = lonScale_ / std::max(std::cos(middle), kSmallestCosine);
    plotWidth_ = xShown * worldPixels_;
    plotHeight_ = yShown * worldPixels_;
    FitMercatorNear();
}

// Newton's divided differences through Chebyshev nodes over the view and a tenth of it around,
// checked against the curve between the nodes.
void MapView::FitMercatorNear() {
    constexpr double kNearShare = 0.1;
    constexpr double kWorstPixels = 0.01;
    constexpr int kChecks = 64;
    const double span = visible_.north - visible_.south;
    const double south = std::max(visible_.south - kNearShare * span, -tiles::kMercatorLimit);
    const double north = std::min(visible_.north + kNearShare * span, tiles::kMercatorLimit);
    const double middle = (south + north) / 2;
    const double half = (north - south) / 2;
    const int count = static_cast<int>(nodes_.size());
    for (int k = 0; k < count; ++k) {
        nodes_[k] = middle + half * std::cos((2 * k + 1) * std::numbers::pi / (2 * count));
        newton_[k] = tiles::MercatorY(nodes_[k]);
    }
    for (int order = 1; order < count; ++order) {
        for (int k = count - 1; k >= order; --k) {
            newton_[k] = (newton_[k] - newton_[k - 1]) / (nodes_[k] - nodes_[k - order]);
        }
    }
    nearSouth_ = south;
    nearNorth_ = north;
    for (int i = 0; i <= kChecks; ++i) {
        const double lat = south + (north - south) * i / kChecks;
        if (!(std::fabs(MercatorYNear(lat) - tiles::MercatorY(lat)) * worldPixels_ <=
              kWorstPixels)) {
            nearSouth_ = 1;
            nearNorth_ = -1;
            return;
        }
    }
}

}  // namespace tarvelin

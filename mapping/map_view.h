#pragma once

#include <array>

#include "tiles/web_mercator.h"

namespace tarvelin {

struct GeoBox {
    double west = -180;
    double south = -90;
    double east = 180;
    double north = 90;
};

enum class MapProjection {
    // A degree of longitude cos(middle latitude of the view) times a degree of latitude.
    kEquirectangular,
    // As tiles are made: the world a square up to about 85.05 degrees of latitude.
    kWebMercator,
};

// Where a canvas shows which part of the world, north up and east to the right: by default an
// equirectangular view whose degree of longitude is cos(middle latitude of the view) times a
// degree of latitude, so that shapes near the view's middle keep their proportions; Web
// Mercator under tiles. It never reaches beyond the projection's world (90 degrees of
// latitude or 180 of longitude); what the plot area holds beyond it stays empty, with the plot
// centred in it.
class MapView {
  public:
    // The points' box on a width x height canvas: `extent` with a margin on every side.
    MapView(double width, double height, const GeoBox& extent,
            MapProjection projection = MapProjection::kEquirectangular);
    // `extent` shown as it is, with no margin (a window's zoom), still within the world.
    static MapView Showing(double width, double height, const GeoBox& extent,
                           MapProjection projection = MapProjection::kEquirectangular);

    double X(double lon) const { return plotLeft_ + (lon - visible_.west) * lonScale_; }
    double Y(double lat) const {
        return mercator_ ? plotTop_ + (MercatorYNear(lat) - topY_) * worldPixels_
                         : plotTop_ + (visible_.north - lat) * latScale_;
    }
    // The place at a spot of the canvas, also beyond the plot.
    double Lon(double x) const { return visible_.west + (x - plotLeft_) / lonScale_; }
    double Lat(double y) const {
        return mercator_ ? tiles::LatOfMercatorY(topY_ + (y - plotTop_) / worldPixels_)
                         : visible_.north - (y - plotTop_) / latScale_;
    }
    MapProjection Projection() const {
        return mercator_ ? MapProjection::kWebMercator : MapProjection::kEquirectangular;
    }
    // Web Mercator: the world's side in pixels, and the view's top in world units (0 to 1).
    double WorldPixels() const { return worldPixels_; }
    double TopY() const { return topY_; }
    const GeoBox& Visible() const { return visible_; }
    // The part of the canvas the visible box covers.
    double PlotLeft() const { return plotLeft_; }
    double PlotTop() const { return plotTop_; }
    double PlotWidth() const { return plotWidth_; }
    double PlotHeight() const { return plotHeight_; }
    // What a small canvas leaves out where it would squeeze the plot below about 100 pixels:
    // the degree labels beside and below it, the title above it, the legend beside it (which
    // is also left out where it is taller than the room beside the plot).
    bool HasLabels() const { return labels_; }
    bool HasTitle() const { return title_; }
    // Where the legend begins, beside the plot, and the height it may take (0: no legend).
    double LegendLeft() const { return plotLeft_ + plotWidth_ + 12; }
    double LegendRoom() const { return legendRoom_; }
    // Pixels per degree: of latitude (in Web Mercator, at the view's middle), and of longitude
    // (smaller by the cosine).
    double PixelsPerDegreeLat() const { return latScale_; }
    double PixelsPerDegreeLon() const { return lonScale_; }

  private:
    MapView(double width, double height, const GeoBox& extent, double margin,
            MapProjection projection);
    void FitEquirectangular(const GeoBox& extent, double margin, double areaWidth,
                            double areaHeight);
    void FitMercator(const GeoBox& extent, double margin, double areaWidth, double areaHeight);
    void FitMercatorNear();
    // Web Mercator's y, near the view by a polynomial of degree 5 through the curve at six
    // latitudes, which draws millions of points at a few multiplications each: it is used only
    // where it stays within a hundredth of a pixel.
    double MercatorYNear(double lat) const {
        if (!(lat >= nearSouth_ && lat <= nearNorth_)) {
            return tiles::MercatorY(lat);
        }
        double y = newton_[5];
        for (int k = 4; k >= 0; --k) {
            y = newton_[k] + (lat - nodes_[k]) * y;
        }
        return y;
    }

    bool labels_ = true;
    bool title_ = true;
    double legendRoom_ = 0;
    double plotLeft_ = 0;
    double plotTop_ = 0;
    double plotWidth_ = 0;
    double plotHeight_ = 0;
    double latScale_ = 1;
    double lonScale_ = 1;
    bool mercator_ = false;
    double worldPixels_ = 1;
    double topY_ = 0;
    double nearSouth_ = 1;  // the polynomial's range; empty: none
    double nearNorth_ = -1;
    std::array<double, 6> nodes_{};
    std::array<double, 6> newton_{};
    GeoBox visible_;
};

}  // namespace tarvelin

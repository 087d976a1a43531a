#pragma once

namespace tarvelin {

struct GeoBox {
    double west = -180;
    double south = -90;
    double east = 180;
    double north = 90;
};

// Where a canvas shows which part of the world, north up and east to the right: an
// equirectangular view whose degree of longitude is cos(middle latitude of the view) times a
// degree of latitude, so that shapes near the view's middle keep their proportions. It never
// reaches beyond 90 degrees of latitude or 180 of longitude; what the plot area holds beyond
// the world stays empty, with the plot centred in it.
class MapView {
  public:
    // The points' box on a width x height canvas: `extent` with a margin on every side.
    MapView(double width, double height, const GeoBox& extent);
    // `extent` shown as it is, with no margin (a window's zoom), still within the world.
    static MapView Showing(double width, double height, const GeoBox& extent);

    double X(double lon) const { return plotLeft_ + (lon - visible_.west) * lonScale_; }
    double Y(double lat) const { return plotTop_ + (visible_.north - lat) * latScale_; }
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
    // Pixels per degree: of latitude, and of longitude (smaller by the cosine).
    double PixelsPerDegreeLat() const { return latScale_; }
    double PixelsPerDegreeLon() const { return lonScale_; }

  private:
    MapView(double width, double height, const GeoBox& extent, double margin);

    bool labels_ = true;
    bool title_ = true;
    double legendRoom_ = 0;
    double plotLeft_ = 0;
    double plotTop_ = 0;
    double plotWidth_ = 0;
    double plotHeight_ = 0;
    double latScale_ = 1;
    double lonScale_ = 1;
    GeoBox visible_;
};

}  // namespace tarvelin

#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "mapping/map_view.h"
#include "ui/map_renderer.h"

namespace tarvelin::ui {

// The map itself: the last picture the renderer finished, shifted and scaled at once to the
// view asked for until the next one comes. The wheel zooms around the pointer, a drag pans,
// the point under the pointer is named, and a click on a type's line of the legend (or on
// the 24-bit warnings' lines) hides or shows it.
class MapCanvas : public QWidget {
    Q_OBJECT

  public:
    explicit MapCanvas(QWidget* parent = nullptr);

    void SetSource(const std::filesystem::path& path);
    // Street tiles under the map from now on, in Web Mercator; null: the coastlines.
    void SetTiles(std::unique_ptr<tiles::TileSource> source);
    void StopReading() { renderer_.StopReading(); }
    void Fit();
    // The part of the world the view asked for shows; none before the first picture.
    std::optional<GeoBox> Showing() const;
    // True once the picture shown is the one last asked for.
    bool UpToDate() const;
    // How many of the street tiles the picture on show should have it lacks.
    std::size_t TilesMissing() const { return picture_.tilesMissing; }
    // Where the legend's switchable lines of the picture on show lie, and what is hidden.
    const std::vector<LegendEntry>& Legend() const { return picture_.legend; }
    const MapHidden& Hidden() const { return hidden_; }

  signals:
    // A picture came: `error` empty, or why there is none.
    void Drawn(const QString& error);
    // The fields of the point under the pointer; empty when there is none.
    void PointNamed(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void Ask();
    // Draws the picture on show again soon, when it lacks tiles.
    void AskForTiles();
    void Show(const MapPicture& picture);
    void Zoom(QPointF at, double factor);
    void Hover(QPointF at);
    const LegendEntry* LegendAt(QPointF at) const;
    void Switch(const LegendEntry& entry);
    void Named(quint64 ordinal, const QString& text);
    MapView ViewOf(const GeoBox& box) const;

    MapRenderer renderer_;
    MapProjection projection_ = MapProjection::kEquirectangular;
    QTimer* tilesCame_;  // tiles that come close together are drawn in one picture
    bool tileCameWhileDrawn_ = false;
    MapPicture picture_;
    std::uint64_t asked_ = 0;          // the newest Draw()
    std::uint64_t firstOfSource_ = 0;  // the first Draw() of the current source
    std::optional<GeoBox> wanted_;     // none: every point
    std::optional<QPointF> dragFrom_;
    GeoBox dragBox_;
    std::optional<QPointF> pointer_;  // over the canvas
    std::optional<std::uint64_t> hovered_;
    std::optional<std::uint64_t> named_;  // whose fields are on show
    MapHidden hidden_;
};

}  // namespace tarvelin::ui

#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "mapping/map_view.h"
#include "ui/map_renderer.h"

namespace tarvelin::ui {

// The map itself: the last picture the renderer finished, shifted and scaled at once to the
// view asked for until the next one comes. The wheel zooms around the pointer, a drag pans,
// and the point under the pointer is named.
class MapCanvas : public QWidget {
    Q_OBJECT

  public:
    explicit MapCanvas(QWidget* parent = nullptr);

    void SetSource(const std::filesystem::path& path);
    void StopReading() { renderer_.StopReading(); }
    void Fit();
    // The part of the world the view asked for shows; none before the first picture.
    std::optional<GeoBox> Showing() const;
    // True once the picture shown is the one last asked for.
    bool UpToDate() const;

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
    void Show(const MapPicture& picture);
    void Zoom(QPointF at, double factor);
    void Hover(QPointF at);
    void Named(quint64 ordinal, const QString& text);
    MapView ViewOf(const GeoBox& box) const;

    MapRenderer renderer_;
    MapPicture picture_;
    std::uint64_t asked_ = 0;          // the newest Draw()
    std::uint64_t firstOfSource_ = 0;  // the first Draw() of the current source
    std::optional<GeoBox> wanted_;     // none: every point
    std::optional<QPointF> dragFrom_;
    GeoBox dragBox_;
    std::optional<std::uint64_t> hovered_;
};

}  // namespace tarvelin::ui

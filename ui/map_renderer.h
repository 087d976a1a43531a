#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/status.h"
#include "mapping/map_legend.h"
#include "mapping/map_view.h"
#include "mapping/point_marks.h"
#include "mapping/point_pick.h"
#include "mapping/tile_backdrop.h"
#include "mapping/world_basemap.h"
#include "tiles/tile_source.h"

namespace tarvelin {
class HeldPoints;
}

namespace tarvelin::ui {

// One finished picture and what it shows.
struct MapPicture {
    std::uint64_t request = 0;  // the Draw() it answers
    QImage image;               // empty when `error` is set
    GeoBox shown;               // the part of the world its plot shows
    std::shared_ptr<const PointPick> pick;
    std::vector<LegendEntry> legend;  // where its switchable lines lie
    std::size_t tilesMissing = 0;     // of its street tiles, those that had not come
    QString error;
};

// Reads a map's source (a point list, a GIS file as the jobs read it, or a package) and draws
// its pictures on a thread of its own, so that the window and
// the dialog answer whatever the map's size. The source is read once per SetSource(); each
// Draw() supersedes the ones before it, and one being drawn is given up where it can be; so
// does each Describe(), and a Draw() gives up a description, whose point it moves.
// Results come as signals on the thread that made the renderer; a picture at city zoom whose few
// points in view are not held with their labels comes again with them, read from the file.
class MapRenderer : public QObject {
    Q_OBJECT

  public:
    explicit MapRenderer(std::filesystem::path basemapFolder, QObject* parent = nullptr);
    ~MapRenderer() override;

    void SetSource(const std::filesystem::path& path);
    // Gives up reading the source, if that is under way; SetSource() reads it again.
    void StopReading();
    // `size` in the window's units at `scale` pixels each; `shown` is kept as it is (a zoom),
    // none fits every point; without what `hidden` switches off. Gives the request's number,
    // which the picture carries.
    std::uint64_t Draw(QSize size, qreal scale, const std::optional<GeoBox>& shown,
                       const MapHidden& hidden);
    // The fields of point `ordinal` of the current source.
    void Describe(std::uint64_t ordinal);
    // Street tiles under the pictures from now on, in Web Mercator; null: the coastlines.
    void SetTiles(std::unique_ptr<tiles::TileSource> source);

  signals:
    void Drawn(const tarvelin::ui::MapPicture& picture);
    void Described(quint64 ordinal, const QString& text);
    // A tile came that the last picture may have lacked.
    void TileArrived();

  private:
    struct DrawRequest {
        std::uint64_t number = 0;
        QSize size;
        qreal scale = 1;
        std::optional<GeoBox> shown;
        MapHidden hidden;
    };

    void Work();
    void Load(const std::filesystem::path& path);
    Status LoadHeld(const std::filesystem::path& path);
    // The labels of a picture's few points in view that are not held (see DrawnMap::unlabelled).
    struct PendingLabels {
        MapView view;
        std::vector<std::uint64_t> ordinals;
    };

    MapPicture Render(const DrawRequest& request, std::optional<PendingLabels>& pending);
    std::optional<MapPicture> Labelled(const MapPicture& picture, const PendingLabels& pending);
    void Deliver(const MapPicture& picture);

    WorldBasemap world_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::filesystem::path> newSource_;
    std::optional<DrawRequest> draw_;
    std::optional<std::uint64_t> describe_;
    std::optional<std::unique_ptr<tiles::TileSource>> newTiles_;
    std::uint64_t requests_ = 0;
    bool quit_ = false;
    std::atomic<bool> stopLoad_{false};
    std::atomic<bool> stopDraw_{false};
    std::atomic<bool> stopDescribe_{false};
    // The worker's own.
    std::unique_ptr<HeldPoints> held_;
    std::string sourceName_;
    QString sourceError_;
    std::unique_ptr<TileBackdrop> tiles_;
    std::thread thread_;  // last, so that it starts once everything else is made
};

}  // namespace tarvelin::ui

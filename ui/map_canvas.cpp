#include "ui/map_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvelin::ui {

namespace {

constexpr double kZoomPerNotch = 1.25;  // one notch of a mouse wheel
constexpr double kHoverRadius = 6;
// A view this close to the greatest zoom is at it: the scale also moves a little with the view's
// middle latitude.
constexpr double kAtTheLimit = 0.999;
constexpr int kTilesCameMilliseconds = 100;
const QColor kSea(236, 243, 249);  // as the pictures' sea

QRectF PlotOf(const MapView& view) {
    return {view.PlotLeft(), view.PlotTop(), view.PlotWidth(), view.PlotHeight()};
}

}  // namespace

MapCanvas::MapCanvas(QWidget* parent)
    : QWidget(parent), renderer_(WorldBasemap::InstalledFolder()), tilesCame_(new QTimer(this)) {
    tilesCame_->setSingleShot(true);
    tilesCame_->setInterval(kTilesCameMilliseconds);
    connect(tilesCame_, &QTimer::timeout, this, &MapCanvas::Ask);
    // A tile that comes while a picture is drawn may make it into that picture; only a picture
    // on show that lacks tiles is drawn again.
    connect(&renderer_, &MapRenderer::TileArrived, this, [this] {
        if (!UpToDate()) {
            tileCameWhileDrawn_ = true;
        } else {
            AskForTiles();
        }
    });
    setObjectName(QStringLiteral("mapCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(&renderer_, &MapRenderer::Drawn, this, &MapCanvas::Show);
    connect(&renderer_, &MapRenderer::Described, this, &MapCanvas::Named);
}

void MapCanvas::SetSource(const std::filesystem::path& path) {
    renderer_.SetSource(path);
    picture_ = {};
    hovered_.reset();
    named_.reset();
    emit PointNamed(QString());
    Fit();
    firstOfSource_ = asked_;
}

void MapCanvas::SetTiles(std::unique_ptr<tiles::TileSource> source) {
    projection_ = source != nullptr ? MapProjection::kWebMercator : MapProjection::kEquirectangular;
    renderer_.SetTiles(std::move(source));
    Ask();
}

void MapCanvas::Fit() {
    wanted_.reset();
    Ask();
}

std::optional<GeoBox> MapCanvas::Showing() const {
    // The view asked for comes before the one painted, so quick wheel steps build on each other
    // instead of on a late picture.
    if (wanted_) {
        return wanted_;
    }
    if (picture_.image.isNull()) {
        return std::nullopt;
    }
    return picture_.shown;
}

bool MapCanvas::UpToDate() const { return picture_.request == asked_; }

// A drawing gives up a description under way: the point is asked for again once the picture
// shows whether it is still under the pointer.
void MapCanvas::Ask() {
    asked_ = renderer_.Draw(size(), devicePixelRatioF(), wanted_, hidden_);
    if (hovered_ != named_) {
        hovered_.reset();
    }
    update();
}

void MapCanvas::AskForTiles() {
    if (picture_.tilesMissing > 0 && !tilesCame_->isActive()) {
        tilesCame_->start();
    }
}

void MapCanvas::Show(const MapPicture& picture) {
    if (picture.request < firstOfSource_) {
        return;  // of the source before
    }
    picture_ = picture;
    update();
    if (std::exchange(tileCameWhileDrawn_, false) && UpToDate()) {
        AskForTiles();
    }
    // The point named may have left the view, or been hidden, or another come under the pointer.
    if (pointer_) {
        Hover(*pointer_);
    }
    emit Drawn(picture.error);
}

MapView MapCanvas::ViewOf(const GeoBox& box) const {
    return MapView::Showing(width(), height(), box, projection_);
}

void MapCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.image.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.drawImage(QPointF(0, 0), picture_.image);
    if (UpToDate() || !wanted_) {
        return;
    }
    // Until the new picture comes, the old plot stands in for it where the new view puts it.
    const QSizeF drawnFor = picture_.image.deviceIndependentSize();
    const MapView old =
        MapView::Showing(drawnFor.width(), drawnFor.height(), picture_.shown, projection_);
    const MapView now = ViewOf(*wanted_);
    const QRectF from = PlotOf(old);
    const GeoBox& shown = old.Visible();
    const QRectF to(QPointF(now.X(shown.west), now.Y(shown.north)),
                    QPointF(now.X(shown.east), now.Y(shown.south)));
    const qreal pixels = picture_.image.devicePixelRatio();
    painter.setClipRect(PlotOf(now));
    painter.fillRect(PlotOf(now), kSea);
    painter.drawImage(to, picture_.image, QRectF(from.topLeft() * pixels, from.size() * pixels));
}

void MapCanvas::resizeEvent(QResizeEvent*) { Ask(); }

// The zoom goes as far as the view of a single place and no farther, keeping the place under
// the pointer where it is: at that limit a step does nothing, where the view would only move.
void MapCanvas::Zoom(QPointF at, double factor) {
    const std::optional<GeoBox> box = Showing();
    if (!box) {
        return;
    }
    const MapView view = ViewOf(*box);
    const GeoBox& shown = view.Visible();
    const double lon = std::clamp(view.Lon(at.x()), shown.west, shown.east);
    const double lat = std::clamp(view.Lat(at.y()), shown.south, shown.north);
    if (factor > 1) {
        const double most = ViewOf({lon, lat, lon, lat}).PixelsPerDegreeLat();
        if (view.PixelsPerDegreeLat() >= most * kAtTheLimit) {
            return;
        }
        factor = std::min(factor, most / view.PixelsPerDegreeLat());
    }
    GeoBox zoomed{lon - (lon - shown.west) / factor, lat - (lat - shown.south) / factor,
                  lon + (shown.east - lon) / factor, lat + (shown.north - lat) / factor};
    // The new view's middle latitude gives it another cosine, which moves the place: moved
    // back, a few rounds settle it well below a pixel.
    for (int round = 0; round < 3; ++round) {
        const MapView next = ViewOf(zoomed);
        const double east = (next.X(lon) - at.x()) / next.PixelsPerDegreeLon();
        const double north = (at.y() - next.Y(lat)) / next.PixelsPerDegreeLat();
        const GeoBox& seen = next.Visible();
        zoomed = {seen.west + east, seen.south + north, seen.east + east, seen.north + north};
    }
    wanted_ = ViewOf(zoomed).Visible();
    Ask();
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    pointer_ = event->position();
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0) {
        Zoom(event->position(), std::pow(kZoomPerNotch, notches));
    }
    event->accept();
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    pointer_ = event->position();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (const LegendEntry* entry = LegendAt(event->position())) {
        Switch(*entry);
        return;
    }
    if (const std::optional<GeoBox> box = Showing()) {
        dragFrom_ = event->position();
        dragBox_ = *box;
        setCursor(Qt::ClosedHandCursor);
    }
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->position();
    if (!dragFrom_) {
        if (LegendAt(event->position()) != nullptr) {
            setCursor(Qt::PointingHandCursor);
        } else {
            unsetCursor();
        }
        Hover(event->position());
        return;
    }
    const MapView view = ViewOf(dragBox_);
    const QPointF moved = event->position() - *dragFrom_;
    const double left = view.PlotLeft() - moved.x();
    const double top = view.PlotTop() - moved.y();
    wanted_ = ViewOf({view.Lon(left), view.Lat(top + view.PlotHeight()),
                      view.Lon(left + view.PlotWidth()), view.Lat(top)})
                  .Visible();
    Ask();
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragFrom_) {
        dragFrom_.reset();
        unsetCursor();
    }
}

void MapCanvas::leaveEvent(QEvent*) {
    pointer_.reset();
    hovered_.reset();
    named_.reset();
    emit PointNamed(QString());
}

// The legend as the picture on show draws it, where it stands until the next one comes.
const LegendEntry* MapCanvas::LegendAt(QPointF at) const {
    for (const LegendEntry& entry : picture_.legend) {
        if (QRectF(entry.left, entry.top, entry.width, entry.height).contains(at)) {
            return &entry;
        }
    }
    return nullptr;
}

void MapCanvas::Switch(const LegendEntry& entry) {
    if (entry.type) {
        hidden_.types.flip(*entry.type);
    } else {
        hidden_.warnings = !hidden_.warnings;
    }
    Ask();
}

// Only over a picture of the view asked for, whose points lie where its pick says.
void MapCanvas::Hover(QPointF at) {
    if (!UpToDate() || picture_.pick == nullptr) {
        return;
    }
    const std::optional<std::uint64_t> point = picture_.pick->Nearest(at.x(), at.y(), kHoverRadius);
    if (point == hovered_) {
        return;
    }
    hovered_ = point;
    if (point) {
        renderer_.Describe(*point);
    } else {
        named_.reset();
        emit PointNamed(QString());
    }
}

void MapCanvas::Named(quint64 ordinal, const QString& text) {
    if (hovered_ == ordinal) {
        named_ = ordinal;
        emit PointNamed(text);
    }
}

}  // namespace tarvelin::ui

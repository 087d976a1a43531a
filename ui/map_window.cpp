#include "ui/map_window.h"

#include <QPainter>
#include <QVBoxLayout>

#include "mapping/cairo_handles.h"
#include "mapping/map_drawing.h"
#include "mapping/map_source.h"
#include "ui/messages.h"

namespace tarvelin::ui {

namespace {

constexpr QSize kFirstSize(960, 540);
constexpr QSize kSmallestSize(480, 320);

// Draws straight into the image's pixels: cairo's ARGB32 is Qt's premultiplied ARGB32. The map
// is laid out in the window's own units and scaled to the screen's pixels.
bool DrawInto(QImage& image, MapSource& source, const MapOptions& options, std::string& error) {
    CairoSurface surface(cairo_image_surface_create_for_data(
        image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(),
        static_cast<int>(image.bytesPerLine())));
    if (const auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    CairoContext context(cairo_create(surface.get()));
    const double scale = image.devicePixelRatio();
    cairo_scale(context.get(), scale, scale);
    const bool drawn = DrawMap(context.get(), image.width() / scale, image.height() / scale, source,
                               options, error);
    cairo_surface_flush(surface.get());
    return drawn;
}

}  // namespace

MapWindow::MapWindow(QWidget* parent) : QWidget(parent, Qt::Window), notice_(new QLabel(this)) {
    setObjectName(QStringLiteral("mapWindow"));
    notice_->setObjectName(QStringLiteral("mapNotice"));
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setWordWrap(true);
    notice_->setMargin(24);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(notice_);
    setWindowTitle(QString::fromUtf8(messages::kMapAction));
    setMinimumSize(kSmallestSize);
    resize(kFirstSize);
}

void MapWindow::SetSource(const std::optional<std::filesystem::path>& source) {
    source_ = source;
    Render();
}

void MapWindow::Render() {
    renderedFor_ = size();
    picture_ = QImage();
    if (!source_) {
        ShowNotice(QString::fromUtf8(messages::kMapNoFile));
        return;
    }
    std::string error;
    const std::unique_ptr<MapSource> source = OpenMapSource(*source_, error);
    const qreal scale = devicePixelRatioF();
    QImage image(size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    if (source == nullptr ||
        !DrawInto(image, *source, {.name = source_->filename().string(), .world = &world_},
                  error)) {
        ShowNotice(QString::fromStdString(error));
        return;
    }
    notice_->hide();
    picture_ = std::move(image);
    update();
}

void MapWindow::ShowNotice(const QString& text) {
    notice_->setText(text);
    notice_->show();
}

void MapWindow::resizeEvent(QResizeEvent*) {
    if (renderedFor_ != size()) {
        Render();
    }
}

void MapWindow::paintEvent(QPaintEvent*) {
    if (!picture_.isNull()) {
        QPainter(this).drawImage(0, 0, picture_);
    }
}

}  // namespace tarvelin::ui

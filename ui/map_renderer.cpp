/*
 * Draws maps on a worker thread and hands them to the thread this object lives in. The public
 * methods leave a request in one slot per kind under `mutex_`, raise the stop flags of work it
 * makes pointless and wake Work(), which takes one request per turn and carries it out unlocked. A
 * source goes through Load() into `held_`; a picture goes through Render() to Deliver(), and a
 * labelled one may follow. A newer request replaces a waiting one of its kind.
 */
#include "ui/map_renderer.h"

#include "jobs/job_points.h"
#include "mapping/cairo_handles.h"
#include "mapping/held_points.h"
#include "mapping/map_drawing.h"
#include "mapping/map_source.h"
#include "tiles/tile_source.h"
#include "ui/window_tiles.h"

namespace tarvelin::ui {

namespace {

// Draws straight into the image's pixels: cairo's ARGB32 is Qt's premultiplied ARGB32. The map
// is laid out in the window's own units (`draw` is given the image's size in them) and scaled
// to the screen's pixels.
template <typename Draw>
auto DrawOn(QImage& image, const Draw& draw) -> decltype(draw(nullptr, 0.0, 0.0)) {
    // The surface borrows the image's pixels, so it must end before the image does. bits()
    // detaches a shared image first, so the drawing reaches no other copy.
    CairoSurface surface(cairo_image_surface_create_for_data(
        image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(),
        static_cast<int>(image.bytesPerLine())));
    if (const auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
        return Status::Error(cairo_status_to_string(status));
    }
    CairoContext context(cairo_create(surface.get()));
    // An image of 1200 by 800 pixels at ratio 2 is laid out as 600 by 400 units, and cairo turns
    // each unit back into 2 pixels.
    const double scale = image.devicePixelRatio();
    cairo_scale(context.get(), scale, scale);
    auto drawn = draw(context.get(), image.width() / scale, image.height() / scale);
    cairo_surface_flush(surface.get());
    return drawn;
}

}  // namespace

MapRenderer::MapRenderer(std::filesystem::path basemapFolder, QObject* parent)
    : QObject(parent), world_(std::move(basemapFolder)), thread_([this] { Work(); }) {}

MapRenderer::~MapRenderer() {
    {
        // Set under the lock, so that the worker cannot find `quit_` false and then fall asleep
        // after the wake-up has passed. The stop flags cut short the work that join() would
        // otherwise wait for.
        const std::lock_guard lock(mutex_);
        quit_ = true;
        stopLoad_ = true;
        stopDraw_ = true;
        stopDescribe_ = true;
    }
    wake_.notify_all();
    thread_.join();
    tiles_.reset();  // its thread ends while this object still stands
}

// A waiting description is dropped, as its ordinal counts points of the old source. A waiting
// Draw() stays and is drawn from the new source, which Work() takes first; one under way is
// stopped and not delivered.
void MapRenderer::SetSource(const std::filesystem::path& path) {
    {
        const std::lock_guard lock(mutex_);
        newSource_ = path;
        describe_.reset();
        stopLoad_ = true;
        stopDraw_ = true;
        stopDescribe_ = true;
    }
    wake_.notify_all();
}

void MapRenderer::StopReading() { stopLoad_ = true; }

// If requests 4 and 5 come while 3 is being drawn, 5 overwrites 4 in `draw_` and 3 is stopped, so
// the next picture delivered answers 5. Numbers start at 1, which leaves 0 for no request.
std::uint64_t MapRenderer::Draw(QSize size, qreal scale, const std::optional<GeoBox>& shown,
                                const MapHidden& hidden) {
    std::uint64_t number = 0;
    {
        const std::lock_guard lock(mutex_);
        number = ++requests_;
        draw_ = DrawRequest{number, size, scale, shown, hidden};
        describe_.reset();
        stopDraw_ = true;
        stopDescribe_ = true;
    }
    wake_.notify_all();
    return number;
}

// Stops the drawing under way without queueing another, so the caller follows with Draw() to see
// the new background.
void MapRenderer::SetTiles(std::unique_ptr<tiles::TileSource> source) {
    {
        const std::lock_guard lock(mutex_);
        newTiles_ = std::move(source);
        stopDraw_ = true;
    }
    wake_.notify_all();
}

// Raises its own flag alone: a load or picture under way runs on, and the description waits until
// no other request does.
void MapRenderer::Describe(std::uint64_t ordinal) {
    {
        const std::lock_guard lock(mutex_);
        describe_ = ordinal;
        stopDescribe_ = true;
    }
    wake_.notify_all();
}

// A new source first, then the newest picture, then the newest description.
void MapRenderer::Work() {
    for (;;) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return quit_ || newSource_ || newTiles_ || draw_ || describe_; });
        if (quit_) {
            return;
        }
        if (newTiles_) {
            std::unique_ptr<tiles::TileSource> source = std::move(*newTiles_);
            // Moving the pointer out leaves the optional engaged but null, which is itself a
            // request for no tiles; without the reset the next turn would take it and drop the new
            // ones.
            newTiles_.reset();
            lock.unlock();
            tiles_.reset();
            if (source != nullptr) {
                tiles_ = std::make_unique<WindowTiles>(std::move(source), [this] {
                    QMetaObject::invokeMethod(
                        this, [this] { emit TileArrived(); }, Qt::QueuedConnection);
                });
            }
        } else if (newSource_) {
            const std::filesystem::path path = *std::exchange(newSource_, std::nullopt);
            // Cleared under the same lock that takes the request, as in the branches below;
            // cleared later, it could wipe out the stop a newer request has just raised.
            stopLoad_ = false;
            lock.unlock();
            Load(path);
        } else if (draw_) {
            const DrawRequest request = *std::exchange(draw_, std::nullopt);
            stopDraw_ = false;
            lock.unlock();
            std::optional<PendingLabels> pending;
            const MapPicture picture = Render(request, pending);
            // Goes out before the labels are read, so the map does not wait for the file. The
            // labelled picture follows under the same request number.
            Deliver(picture);
            if (pending && !stopDraw_) {
                if (std::optional<MapPicture> labelled = Labelled(picture, *pending)) {
                    Deliver(*labelled);
                }
            }
        } else {
            const std::uint64_t ordinal = *std::exchange(describe_, std::nullopt);
            stopDescribe_ = false;
            lock.unlock();
            if (held_ == nullptr) {
                continue;
            }
            const Result<std::string> described = held_->Describe(ordinal, stopDescribe_);
            if (!described && described.Failure().WasStopped()) {
                continue;
            }
            const QString shown =
                QString::fromStdString(described ? *described : described.Failure().Message());
            QMetaObject::invokeMethod(
                this, [this, ordinal, shown] { emit Described(ordinal, shown); },
                Qt::QueuedConnection);
        }
    }
}

void MapRenderer::Load(const std::filesystem::path& path) {
    // Dropped first, so that old and new points are not held together and a failed load leaves
    // null, on which Render() reports `sourceError_`.
    held_.reset();
    sourceName_ = path.filename().string();
    sourceError_ = QString::fromStdString(LoadHeld(path).Message());
    if (held_ != nullptr) {
        // Reading heeds `stopLoad_`; from here on the held points heed `stopDraw_`, which a newer
        // Draw() raises.
        held_->StopOn(&stopDraw_);
    }
}

// A stop leaves no text to show: the window asked for it.
Status MapRenderer::LoadHeld(const std::filesystem::path& path) {
    // The points as the jobs read them: a GIS file through the GIS reader first.
    geodata::ImportOptions options = DialogImportOptions(path);
    options.stop = &stopLoad_;
    const Result<JobPoints> points = OpenJobPoints(path, options);
    if (!points) {
        return points.Failure();
    }
    Result<std::unique_ptr<MapSource>> source = OpenMapSource(points->input);
    if (!source) {
        return source.Failure();
    }
    Result<std::unique_ptr<HeldPoints>> held = HeldPoints::Load(std::move(*source), stopLoad_);
    if (!held) {
        return held.Failure();
    }
    held_ = std::move(*held);
    return {};
}

// A stop raised after the test is too late to hold the picture back, so a receiver may still get
// an outdated one and can tell by its `request`.
void MapRenderer::Deliver(const MapPicture& picture) {
    if (!stopDraw_) {
        QMetaObject::invokeMethod(
            this, [this, picture] { emit Drawn(picture); }, Qt::QueuedConnection);
    }
}

// A file that cannot be read again keeps its picture without the labels; the reason shows when
// its point is named.
std::optional<MapPicture> MapRenderer::Labelled(const MapPicture& picture,
                                                const PendingLabels& pending) {
    const Result<std::vector<PointLabel>> labels = held_->Labels(pending.ordinals, stopDraw_);
    if (!labels || stopDraw_) {
        return std::nullopt;
    }
    MapPicture labelled = picture;
    // The first picture, already queued for the window, shares its pixels with `picture`; the
    // labels need pixels of their own.
    labelled.image = picture.image.copy();
    labelled.image.setDevicePixelRatio(picture.image.devicePixelRatio());
    const Status drawn = DrawOn(labelled.image, [&](cairo_t* context, double, double) {
        DrawPointLabels(context, pending.view, *labels);
        return Status();
    });
    if (!drawn) {
        return std::nullopt;
    }
    return labelled;
}

MapPicture MapRenderer::Render(const DrawRequest& request, std::optional<PendingLabels>& pending) {
    MapPicture picture;
    picture.request = request.number;
    if (held_ == nullptr) {
        picture.error = sourceError_;
        return picture;
    }
    if (request.size.isEmpty()) {
        return picture;  // nothing to see, nothing wrong
    }
    // Each side is rounded to whole pixels: 801 by 601 units at 1.25 give 1001 by 751, which
    // DrawOn() lays out as 800.8 by 600.8 units.
    QImage image(request.size * request.scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(request.scale);
    if (image.isNull()) {
        picture.error = QStringLiteral("not enough memory for a picture of this size");
        return picture;
    }
    const MapOptions options{.name = sourceName_,
                             .world = &world_,
                             .extent = request.shown,
                             .pick = true,
                             .hidden = request.hidden,
                             .cityDetails = true,
                             .tiles = tiles_.get()};
    Result<DrawnMap> drawn = DrawOn(image, [&](cairo_t* context, double width, double height) {
        return DrawMap(context, width, height, *held_, options);
    });
    // A drawing broken off by a stop may also end here; the flag is still raised then, so
    // Deliver() does not show it as an error.
    if (!drawn) {
        picture.error = QString::fromStdString(drawn.Failure().Message());
        return picture;
    }
    picture.image = std::move(image);
    picture.shown = drawn->view.Visible();
    picture.pick = drawn->pick;
    picture.tilesMissing = drawn->tiles.missing;
    picture.legend = drawn->legend;
    if (!drawn->unlabelled.empty()) {
        pending = PendingLabels{drawn->view, std::move(drawn->unlabelled)};
    }
    return picture;
}

}  // namespace tarvelin::ui

// Opens the real dialog's Map window offscreen on a point list and zooms it in and out while
// clicks on the dialog's "Data Package" button are queued every 20 ms, as a user's would be.
//   map_window_driver POINTS STORE ZOOMS [tiles]
// With `tiles`, the window draws street tiles from a tile server of its own on 127.0.0.1
// (chosen as the Map item opens it), and a picture counts once every tile of its view is in.
// prints
//   open SECONDS                      from the Map item to the first picture on show
//   redraw SECONDS                    one line a zoom: from the wheel to its picture on show
//   answer LONGEST_MS MEDIAN_MS CLICKS  how long a queued click waited for the dialog's answer
//   stall LONGEST_MS                  the longest the user-interface thread was away
//   name SECONDS                      from pointing at the list's last point, fitted, to its
//                                     fields below the map
#include <cairo.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "mapping/cairo_handles.h"
#include "staging/staging_database.h"
#include "tests/support/tile_http_server.h"
#include "ui/file_chooser.h"
#include "ui/map_canvas.h"
#include "ui/map_window.h"
#include "ui/message_presenter.h"
#include "ui/tarvelin_dialog.h"

namespace {

class AnsweringChooser : public tarvelin::ui::FileChooser {
  public:
    std::optional<QString> Choose(const tarvelin::ui::FileRequest&) override { return answer; }
    QString answer;
};

class SilentPresenter : public tarvelin::ui::MessagePresenter {
  public:
    void Present(QWidget*, const QString&, const QString&) override {}
};

double Millis(qint64 nanoseconds) { return double(nanoseconds) / 1e6; }

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A tile of the size and busyness of a city's: a few hundred streets of a few widths.
std::string StreetTile() {
    tarvelin::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 256, 256));
    tarvelin::CairoContext context(cairo_create(surface.get()));
    cairo_set_source_rgb(context.get(), 0.95, 0.94, 0.91);
    cairo_paint(context.get());
    std::srand(20240307);
    for (int street = 0; street < 300; ++street) {
        cairo_set_source_rgb(context.get(), 0.6 + std::rand() % 40 / 100.0, 0.6, 0.55);
        cairo_set_line_width(context.get(), 1 + std::rand() % 5);
        cairo_move_to(context.get(), std::rand() % 256, std::rand() % 256);
        cairo_line_to(context.get(), std::rand() % 256, std::rand() % 256);
        cairo_stroke(context.get());
    }
    std::string png;
    cairo_surface_write_to_png_stream(surface.get(), Append, &png);
    return png;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "tiles")) {
        std::fprintf(stderr, "usage: map_window_driver POINTS STORE ZOOMS [tiles]\n");
        return 2;
    }
    const bool tiles = argc == 5;
    const std::string tile = StreetTile();
    tarvelin::test::TileHttpServer server([&tile](const std::string&) {
        return tarvelin::test::TileHttpServer::Answer{200, tile, ""};
    });
    tarvelin::staging::StagingDatabase database(argv[2]);
    const int zooms = std::stoi(argv[3]);
    AnsweringChooser chooser;
    chooser.answer = QString::fromLocal8Bit(argv[1]);
    SilentPresenter presenter;
    tarvelin::ui::CTarvelinDlg dialog(database, chooser, presenter);
    dialog.findChild<QPushButton*>("pointListBrowse")->click();
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) {
        std::fprintf(stderr, "the dialog did not come up\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    // The user-interface thread's longest absence, seen by a timer that asks every 5 ms.
    qint64 lastTick = clock.nsecsElapsed();
    qint64 stall = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        stall = std::max(stall, now - lastTick);
        lastTick = now;
    });
    // Queued clicks, each timed from its press to the button's answer.
    auto* button = dialog.findChild<QPushButton*>("packageJobButton");
    std::deque<qint64> pending;
    std::vector<double> answers;
    QObject::connect(button, &QPushButton::clicked, [&] {
        if (!pending.empty()) {
            answers.push_back(Millis(clock.nsecsElapsed() - pending.front()));
            pending.pop_front();
        }
    });
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        const QPointF at = button->rect().center();
        pending.push_back(clock.nsecsElapsed());
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(
                button,
                new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
        }
    });

    QAction* mapItem = nullptr;
    for (QAction* action : dialog.actions()) {
        mapItem = action->text() == "Map" ? action : mapItem;
    }
    if (mapItem == nullptr) {
        std::fprintf(stderr, "the dialog has no Map item\n");
        return 1;
    }
    ticker.start(5);
    clicker.start(20);
    lastTick = clock.nsecsElapsed();
    qint64 started = clock.nsecsElapsed();
    mapItem->trigger();
    tarvelin::ui::MapWindow* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        window = window != nullptr ? window : qobject_cast<tarvelin::ui::MapWindow*>(widget);
    }
    auto* canvas = window->findChild<tarvelin::ui::MapCanvas*>("mapCanvas");
    if (tiles) {
        auto* background = window->findChild<QComboBox*>("mapBackground");
        background->setCurrentIndex(1);
        emit background->activated(1);
        auto* from = window->findChild<QLineEdit*>("mapTilesFrom");
        from->setText(QString::fromStdString(server.Url("/{z}/{x}/{y}.png")));
        emit from->returnPressed();
    }
    const auto complete = [&] { return canvas->UpToDate() && canvas->TilesMissing() == 0; };
    // An event loop of its own: QTest's waits sleep between rounds, which would delay clicks.
    const auto drawn = [&] {
        QEventLoop loop;
        QObject::connect(window, &tarvelin::ui::MapWindow::Drawn, &loop, [&] {
            if (complete()) {
                loop.quit();
            }
        });
        QTimer::singleShot(600000, &loop, [&] { loop.exit(1); });
        return complete() || loop.exec() == 0;
    };
    if (!drawn()) {
        std::fprintf(stderr, "no picture came\n");
        return 1;
    }
    std::printf("open %.3f\n", Millis(clock.nsecsElapsed() - started) / 1000);
    for (int zoom = 0; zoom < zooms; ++zoom) {
        const QPointF at = canvas->rect().center();
        QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, zoom % 2 ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        started = clock.nsecsElapsed();
        QApplication::sendEvent(canvas, &wheel);
        if (!drawn()) {
            std::fprintf(stderr, "no picture came\n");
            return 1;
        }
        std::printf("redraw %.3f\n", Millis(clock.nsecsElapsed() - started) / 1000);
    }
    clicker.stop();
    // What is left after the last redraw; clicks still pending are left out of the figures.
    if (!QTest::qWaitFor([&] { return pending.empty(); }, 1000)) {
        std::fprintf(stderr, "%zu clicks unanswered after the last redraw\n", pending.size());
    }
    std::sort(answers.begin(), answers.end());
    std::printf("answer %.1f %.1f %zu\n", answers.empty() ? 0 : answers.back(),
                answers.empty() ? 0 : answers[answers.size() / 2], answers.size());
    std::printf("stall %.1f\n", Millis(stall));

    // The last point: the farthest its fields are from the start of the file.
    std::ifstream list(argv[1]);
    std::string line;
    std::string last;
    while (std::getline(list, line)) {
        last = line.empty() ? last : line;
    }
    const auto first = last.find(',');
    const auto second = last.find(',', first + 1);
    const double lon = std::stod(last.substr(first + 1));
    const double lat = std::stod(last.substr(second + 1));
    QTest::keyClick(canvas, Qt::Key_Home);
    if (!drawn()) {
        std::fprintf(stderr, "no picture came\n");
        return 1;
    }
    const tarvelin::MapView view = tarvelin::MapView::Showing(
        canvas->width(), canvas->height(), *canvas->Showing(),
        tiles ? tarvelin::MapProjection::kWebMercator : tarvelin::MapProjection::kEquirectangular);
    auto* named = window->findChild<QLabel*>("mapPoint");
    started = clock.nsecsElapsed();
    QTest::mouseMove(window->windowHandle(),
                     canvas->mapTo(window, QPoint(qRound(view.X(lon)), qRound(view.Y(lat)))));
    if (!QTest::qWaitFor([&] { return named->text().startsWith("line "); }, 60000)) {
        std::fprintf(stderr, "no point named\n");
        return 1;
    }
    std::printf("name %.3f\n", Millis(clock.nsecsElapsed() - started) / 1000);
    return 0;
}

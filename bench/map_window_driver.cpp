// Opens the real dialog's Map window offscreen on a point list and zooms it in and out while
// clicks on the dialog's "Data Package" button are queued every 20 ms, as a user's would be.
//   map_window_driver POINTS STORE ZOOMS
// prints
//   open SECONDS                      from the Map item to the first picture on show
//   redraw SECONDS                    one line a zoom: from the wheel to its picture on show
//   answer LONGEST_MS MEDIAN_MS CLICKS  how long a queued click waited for the dialog's answer
//   stall LONGEST_MS                  the longest the user-interface thread was away
//   name SECONDS                      from pointing at the list's last point, fitted, to its
//                                     fields below the map
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "staging/staging_database.h"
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

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: map_window_driver POINTS STORE ZOOMS\n");
        return 2;
    }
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
    // An event loop of its own: QTest's waits sleep between rounds, which would delay clicks.
    const auto drawn = [&] {
        QEventLoop loop;
        QObject::connect(window, &tarvelin::ui::MapWindow::Drawn, &loop, [&] {
            if (canvas->UpToDate()) {
                loop.quit();
            }
        });
        QTimer::singleShot(600000, &loop, [&] { loop.exit(1); });
        return canvas->UpToDate() || loop.exec() == 0;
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
    const tarvelin::MapView view =
        tarvelin::MapView::Showing(canvas->width(), canvas->height(), *canvas->Showing());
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

// The Map window over street tiles: chosen as its background, fetched off the user-interface
// thread from a server the test starts on 127.0.0.1 or read from an MBTiles file, and drawn
// as they come.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <cstdlib>

#include "tests/support/tile_http_server.h"
#include "tests/tiles/tile_fixtures.h"
#include "tests/ui/dialog_rig.h"
#include "ui/map_canvas.h"
#include "ui/map_window.h"

namespace {

using tarvelin::test::DialogRig;
using tarvelin::test::MarkedPlace;
using tarvelin::test::TileHttpServer;
using tarvelin::ui::MapCanvas;
using tarvelin::ui::MapWindow;

// Writes a list holding only the mark's position, loads it through the dialog and picks Map from
// the context menu. Returns null if a window is not exposed in time, the menu choice fails or no
// map window turns up, so callers check before using it.
MapWindow* OpenList(DialogRig& rig, const MarkedPlace& mark) {
    const auto points = rig.folder / "points.txt";
    tarvelin::test::WriteFile(points, "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n1," +
                                          std::to_string(mark.lon) + "," +
                                          std::to_string(mark.lat) + ",1,60,0,0\n");
    rig.Browse("pointListBrowse", points);
    rig.dialog->show();
    if (!QTest::qWaitForWindowExposed(rig.dialog.get()) ||
        !rig.ChooseFromContextMenu(QStringLiteral("Map"))) {
        return nullptr;
    }
    // The menu choice hands back no pointer, so the window is looked up by type. The first match
    // wins, which relies on no other map window being alive.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<MapWindow*>(widget)) {
            return QTest::qWaitForWindowExposed(window) ? window : nullptr;
        }
    }
    return nullptr;
}

// The child is dereferenced unchecked, so the window must hold a canvas under this object name.
MapCanvas& CanvasOf(const MapWindow& window) {
    return *window.findChild<MapCanvas*>(QStringLiteral("mapCanvas"));
}

// Polls while events keep being processed, so the canvas can go on working; false after 10
// seconds.
bool Drawn(const MapWindow& window) {
    return QTest::qWaitFor([&] { return CanvasOf(window).UpToDate(); }, 10000);
}

// Renders the canvas into an image and lets FindMark read its pixels, so the positions found are
// in image pixels.
tarvelin::test::FoundMark MarkOnShow(MapCanvas& canvas) {
    const QImage image = canvas.grab().toImage();
    return tarvelin::test::FindMark(image.width(), image.height(), [&image](int x, int y) {
        const QRgb pixel = image.pixel(x, y);
        return tarvelin::Rgb{static_cast<std::uint8_t>(qRed(pixel)),
                             static_cast<std::uint8_t>(qGreen(pixel)),
                             static_cast<std::uint8_t>(qBlue(pixel))};
    });
}

void Choose(MapWindow& window, int background, const QString& from) {
    auto* choice = window.findChild<QComboBox*>(QStringLiteral("mapBackground"));
    choice->setCurrentIndex(background);
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // it is sent by hand.
    emit choice->activated(background);
    auto* field = window.findChild<QLineEdit*>(QStringLiteral("mapTilesFrom"));
    // Background 0 takes no source; the others need one typed in and confirmed with Return.
    if (background != 0) {
        QVERIFY(field->isVisible());
        field->setText(from);
        QTest::keyClick(field, Qt::Key_Return);
    }
}

// Qt Test runs each private slot as a test, except reserved names such as init, which it calls
// before every test.
class MapTilesTest : public QObject {
    Q_OBJECT

  private slots:
    // Set before any window opens, so that cache paths derived from this variable fall in the
    // temporary directory.
    void init() { qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((cache_.Path()).string())); }
    void drawsTilesAsTheyComeAndNeverWaitsForThem();
    void readsATileFile();

  private:
    tarvelin::test::TempDir cache_;
};

void MapTilesTest::drawsTilesAsTheyComeAndNeverWaitsForThem() {
    const MarkedPlace mark = tarvelin::test::MarkAt(13.37654, 52.51627, 16);
    // Written by the test and read in the server's handler on other threads, hence atomic.
    std::atomic<bool> open{false};
    TileHttpServer server([&](const std::string& path) -> TileHttpServer::Answer {
        while (!open) {
            QTest::qSleep(5);
        }
        // Marked at whatever zoom the window asks.
        const auto key = tarvelin::test::KeyOfPath(path);
        return key ? TileHttpServer::Answer{200,
                                            tarvelin::test::TilePng(
                                                *key,
                                                tarvelin::test::MarkAt(mark.lon, mark.lat, key->z)),
                                            ""}
                   : TileHttpServer::Answer{404, "", ""};
    });
    // Locals are destroyed in reverse order, so this opens the gate before the server goes, even
    // when a failed QVERIFY returns early and handlers are still looping.
    struct Opening {
        std::atomic<bool>& open;
        ~Opening() { open = true; }  // the server's threads end
    } opening{open};
    DialogRig rig;
    MapWindow* window = OpenList(rig, mark);
    QVERIFY(window != nullptr && Drawn(*window));
    MapCanvas& canvas = CanvasOf(*window);
    // Without tiles there is no mark, so one found later must come from them.
    QVERIFY(!MarkOnShow(canvas).found);

    // The server holds every tile back: the picture comes all the same, without them.
    Choose(*window, 1, QString::fromStdString(server.Url("/{z}/{x}/{y}.png")));
    QVERIFY(Drawn(*window));
    QVERIFY(!MarkOnShow(canvas).found);

    open = true;
    QVERIFY(QTest::qWaitFor([&] { return MarkOnShow(canvas).found; }, 10000));
    // The mark can show before the last tile is in, so the canvas must settle before positions are
    // measured and requests counted.
    QVERIFY(Drawn(*window));
    const auto found = MarkOnShow(canvas);
    QVERIFY(std::abs(found.dotX - found.squareX) <= 1.5);
    QVERIFY(std::abs(found.dotY - found.squareY) <= 1.5);
    // The tiles in view and one ring around them, at the view's zoom alone.
    const std::vector<std::string> paths = server.Paths();
    // The emptiness check also guards paths[0] below.
    QVERIFY(!paths.empty() && paths.size() <= 35);
    for (const std::string& path : paths) {
        QCOMPARE(tarvelin::test::KeyOfPath(path)->z, tarvelin::test::KeyOfPath(paths[0])->z);
    }
    QVERIFY(server.MostConnections() <= 2);

    // Tiles already fetched must vanish too once the background is switched off.
    Choose(*window, 0, {});
    QVERIFY(Drawn(*window));
    QVERIFY(!MarkOnShow(canvas).found);
}

void MapTilesTest::readsATileFile() {
    const MarkedPlace mark = tarvelin::test::MarkAt(13.37654, 52.51627, 16);
    DialogRig rig;
    // The zoom the window will open at is not fixed here, so the mark is written for each zoom
    // from 10 to 16.
    for (const int zoom : {10, 11, 12, 13, 14, 15, 16}) {
        tarvelin::test::WriteMbtiles(rig.folder / "city.mbtiles",
                                     tarvelin::test::MarkAt(mark.lon, mark.lat, zoom));
    }
    MapWindow* window = OpenList(rig, mark);
    QVERIFY(window != nullptr && Drawn(*window));
    // What names no tiles is refused with its reason, and the coastlines stay.
    Choose(*window, 1, QStringLiteral("ftp://example.net/{z}/{x}/{y}.png"));
    const auto* point = window->findChild<QLabel*>(QStringLiteral("mapPoint"));
    // Read without waiting, so the refusal must reach the label while Choose is still running.
    QVERIFY2(point->text().contains(QStringLiteral("only http:// and https://")),
             qPrintable(point->text()));
    Choose(*window, 2, QString::fromStdString((rig.folder / "city.mbtiles").string()));
    MapCanvas& canvas = CanvasOf(*window);
    QVERIFY2(QTest::qWaitFor([&] { return MarkOnShow(canvas).found; }, 10000),
             qPrintable(point->text()));
    const auto found = MarkOnShow(canvas);
    // The two parts of the mark may differ by 1.5 pixels on each axis: 100 against 101.5 passes,
    // 100 against 102 fails.
    QVERIFY(std::abs(found.dotX - found.squareX) <= 1.5);
    QVERIFY(std::abs(found.dotY - found.squareY) <= 1.5);
}

}  // namespace

// Supplies main with the application object that widgets need; the moc output is included because
// the Q_OBJECT class lives in this source file.
QTEST_MAIN(MapTilesTest)
#include "map_tiles_test.moc"

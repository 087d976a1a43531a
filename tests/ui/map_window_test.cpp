/*
 * Drives the map window through the dialog, as a user would, and checks the result in three ways:
 * the view the canvas reports, the text of the labels, and pixels counted in grabbed images. A
 * test writes its input into the rig's folder, chooses it with Browse and opens the map from the
 * context menu. Wheel and drag events change the reported view at once, while the picture follows
 * through the event loop, so tests read Showing() directly but usually wait with Drawn before
 * counting colours. Positions are computed from the current view and go stale when it is zoomed,
 * dragged or resized.
 */
#include "ui/map_window.h"

#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <tuple>

#include "device/package_writer.h"
#include "device/record_encoding.h"
#include "mapping/city_details.h"
#include "mapping/map_drawing.h"
#include "tests/geodata/gis_fixtures.h"
#include "tests/ui/dialog_rig.h"
#include "ui/map_canvas.h"

namespace {

using tarvelin::GeoBox;
using tarvelin::MapView;
using tarvelin::TypeColour;
using tarvelin::test::DialogRig;
using tarvelin::ui::MapCanvas;
using tarvelin::ui::MapWindow;

// Three points, the last a short line that keeps the fields before it.
constexpr const char* kList =
    "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n1,113.9,22.5,3,60,2,90\n2,114.1,22.7,5,60,0,0\n"
    "3,114.3,22.6\n";

// The first MapWindow among the top-level widgets, or null if there is none. Hidden widgets are
// listed too, so a closed window that still exists is found as well.
MapWindow* FindMap() {
    MapWindow* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        window = window != nullptr ? window : qobject_cast<MapWindow*>(widget);
    }
    return window;
}

// Looks the canvas up by its object name, so renaming it in the window breaks nearly every test
// here. The result is dereferenced at once: pass only a window already checked for null.
MapCanvas& CanvasOf(const MapWindow& window) {
    return *window.findChild<MapCanvas*>(QStringLiteral("mapCanvas"));
}

// The picture asked for last is on show.
bool Drawn(const MapWindow& window) {
    // Runs the event loop until the canvas is current and gives false after ten seconds. A canvas
    // that is already current passes at once, so the wait means something only after the action
    // that makes the old picture out of date.
    return QTest::qWaitFor([&] { return CanvasOf(window).UpToDate(); }, 10000);
}

// Null as soon as one step fails. The window returned is exposed but its picture may still be
// pending, which the tests of missing files and of closing during a read rely on; the others call
// Drawn next.
MapWindow* OpenMap(DialogRig& rig) {
    rig.dialog->show();
    if (!QTest::qWaitForWindowExposed(rig.dialog.get()) ||
        !rig.ChooseFromContextMenu(QStringLiteral("Map"))) {
        return nullptr;
    }
    MapWindow* window = FindMap();
    if (window == nullptr || !QTest::qWaitForWindowExposed(window)) {
        return nullptr;
    }
    return window;
}

// The map of a list holding `text`, drawn.
MapWindow* OpenList(DialogRig& rig, const char* text) {
    // The fixed name lets a test overwrite the same file later and see whether the map reads it
    // again.
    const auto points = rig.folder / "points.txt";
    tarvelin::test::WriteFile(points, text);
    rig.Browse("pointListBrowse", points);
    MapWindow* window = OpenMap(rig);
    return window != nullptr && Drawn(*window) ? window : nullptr;
}

// One record of type 6 at the place of the first point of kList, so that colour alone tells the
// package from the list. A failed QVERIFY returns from this helper only: the test is marked as
// failed, but its caller runs on.
void WritePackage(const std::filesystem::path& path) {
    tarvelin::PackageWriter writer;
    QVERIFY(writer.Open(path).Ok());
    writer.WriteHeaders({2024, 2, 29});
    // The order is id, latitude, longitude, speed, angle, type, with latitude before longitude
    // unlike in the text list; namesAPackageRecord expects these same values back.
    writer.Write(tarvelin::EncodeRecord(tarvelin::PointRow{"1", "22.5", "113.9", "60", "90", "6"}));
    QVERIFY(writer.Commit().Ok());
}

// An event filter that counts button presses. Returning false passes the event on, so the watched
// widget still handles it.
struct ClickCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
};

// Counts exact matches only: antialiased edge pixels, blended with what lies behind, are left out.
// A count of 0 therefore means that the pure colour is nowhere in the image, legend included if
// the image holds it.
int CountColour(const QImage& image, const tarvelin::Rgb& colour) {
    const QRgb wanted = qRgb(colour.red, colour.green, colour.blue);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == wanted ? 1 : 0;
        }
    }
    return count;
}

// Empty for a label that is missing, hidden or without text alike. An empty "mapNotice" thus means
// that no notice can be seen.
QString Label(const MapWindow& window, const char* name) {
    const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr && label->isVisible() ? label->text() : QString();
}

// Rebuilds the projection from the canvas's size and the box it shows, so tests compute positions
// as the canvas should draw them. The canvas must have something on show, since value() needs a
// box.
MapView ViewOf(const MapCanvas& canvas) {
    return MapView::Showing(canvas.width(), canvas.height(), canvas.Showing().value());
}

// Canvas coordinates of a place, with fractions of a pixel kept. Compute it anew after each change
// of view, as the old position then belongs to another place.
QPointF Spot(const MapCanvas& canvas, double lon, double lat) {
    const MapView view = ViewOf(canvas);
    return {view.X(lon), view.Y(lat)};
}

// Qt reports 120 units for one notch of a common wheel, so 2 notches send 240 and -40 send -4800;
// positive zooms in. sendEvent returns after the canvas has handled the event, so Showing() can be
// read on the next line.
void Wheel(MapCanvas& canvas, QPointF at, int notches) {
    QWheelEvent event(at, canvas.mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &event);
}

// As the window system sends it: QTest's widget overload moves only the cursor.
void Hover(MapCanvas& canvas, QPointF at) {
    QTest::mouseMove(canvas.window()->windowHandle(), canvas.mapTo(canvas.window(), at.toPoint()));
}

// Shared edges count as inside, so a view that fills the outer box exactly still passes.
bool Within(const GeoBox& inner, const GeoBox& outer) {
    return inner.west >= outer.west && inner.east <= outer.east && inner.south >= outer.south &&
           inner.north <= outer.north;
}

// Reddish pixels, as the 24-bit warnings' marks and their antialiased edges, in the plot.
int CountWarningPixels(MapCanvas& canvas) {
    const QImage image = canvas.grab().toImage();
    const MapView view = ViewOf(canvas);
    int count = 0;
    for (int y = static_cast<int>(view.PlotTop()); y < view.PlotTop() + view.PlotHeight(); ++y) {
        for (int x = static_cast<int>(view.PlotLeft()); x < view.PlotLeft() + view.PlotWidth();
             ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Thresholds rather than one colour, since antialiasing blends the marks with the map.
            // A pixel of 220, 150, 160 counts, with red ahead by 70 and 60; one of 200, 150, 100
            // does not, as red leads green by only 50.
            count += pixel.red() > 180 && pixel.red() - pixel.green() > 60 &&
                             pixel.red() - pixel.blue() > 50
                         ? 1
                         : 0;
        }
    }
    return count;
}

// The middle of the legend's line for `type` (none: the first of the warnings').
std::optional<QPoint> LegendLine(const MapCanvas& canvas, std::optional<std::uint8_t> type) {
    for (const tarvelin::LegendEntry& entry : canvas.Legend()) {
        // Both sides are optionals: an empty `type` equals the entry that has no type, which is
        // how the line of the warnings is found.
        if (entry.type == type) {
            return QPointF(entry.left + entry.width / 2, entry.top + entry.height / 2).toPoint();
        }
    }
    return std::nullopt;
}

// Allows for rounding in the view's arithmetic. A billionth of a degree is far below what one
// wheel notch or one dragged pixel changes at the zooms used here.
bool Same(const GeoBox& a, const GeoBox& b) {
    return qAbs(a.west - b.west) < 1e-9 && qAbs(a.east - b.east) < 1e-9 &&
           qAbs(a.south - b.south) < 1e-9 && qAbs(a.north - b.north) < 1e-9;
}

}  // namespace

// Qt Test runs the private slots in the order declared. Each one builds its own DialogRig, so no
// test depends on files or windows left by another.
class MapWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void showsTheChosenListWithinTheScreenAndAnswersTheMouse();
    void drawsAgainFromWhatItReadUntilOpenedAgain();
    void zoomsAroundThePointerPansAndFits();
    void namesThePointUnderThePointer();
    void namesAPackageRecord();
    void readsAGisFileAsTheJobsDo();
    void switchesBetweenTheListAndThePackage();
    void followsTheFilesChosenInTheDialog();
    void showsThePackageTheJobWrites();
    void readsAgainWhenOpenedAfterClosingMidWay();
    void saysSoWithoutAChosenFile();
    void saysWhyAFileCannotBeShown();
    void legendLinesHideAndShowTheirTypes();
    void legendLinesHideAndShowTheWarnings();
    void wheelAtTheZoomLimitLeavesTheView();
    void namedPointClearsWhenItLeavesTheView();
    void opensBesideTheDialogWhereverItWasMoved();
    void namesTheCamerasOfAStreet();
    void namesTheCamerasOfAStreetInABigList();
};

void MapWindowTest::showsTheChosenListWithinTheScreenAndAnswersTheMouse() {
    DialogRig rig;
    const auto points = rig.folder / "points.txt";
    tarvelin::test::WriteFile(points, kList);
    rig.Browse("pointListBrowse", points);
    // As the application runs it: exec() makes the dialog application-modal.
    rig.dialog->setWindowModality(Qt::ApplicationModal);
    MapWindow* window = OpenMap(rig);
    QVERIFY(window != nullptr);
    QVERIFY(window->isWindow());
    // frameGeometry includes the window frame, so the title bar and borders must fit on the screen
    // too, not just the content.
    QVERIFY(rig.dialog->screen()->availableGeometry().contains(window->frameGeometry()));
    QVERIFY(Drawn(*window));
    QVERIFY(Label(*window, "mapNotice").isEmpty());
    // The modal dialog does not block it: a click from the window system reaches it.
    ClickCounter clicks;
    const QPointF at(100, 100);
    // The filter goes on the child under the point, since that is the widget a mouse event is
    // delivered to; the window itself might not see the press.
    window->childAt(at.toPoint())->installEventFilter(&clicks);
    // Injected at the window-system level, where Qt holds back input to windows blocked by a modal
    // one; an event sent straight to the widget would skip that check. Synchronous delivery means
    // the count is final when the call returns.
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window->windowHandle(), at, window->windowHandle()->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, QEvent::MouseButtonPress);
    QCOMPARE(clicks.presses, 1);

    const QImage first = window->grab().toImage();
    QVERIFY(CountColour(first, TypeColour(3)) > 0);
    QVERIFY(CountColour(first, TypeColour(5)) > 0);
    window->resize(640, 420);
    // The new size may arrive only through the event loop, so it is polled before waiting for the
    // picture that fits it.
    QTRY_COMPARE(window->size(), QSize(640, 420));
    QVERIFY(Drawn(*window));
    QVERIFY(CountColour(window->grab().toImage(), TypeColour(3)) > 0);
    QVERIFY(rig.dialog->isVisible());
}

void MapWindowTest::drawsAgainFromWhatItReadUntilOpenedAgain() {
    DialogRig rig;
    MapWindow* window = OpenList(rig, kList);
    QVERIFY(window != nullptr);
    // The file now holds a single type 7 point where type 3 was. As long as the map draws from
    // what it has in memory, type 3 stays and 7 does not appear, whether a resize or a wheel step
    // asks for the picture.
    tarvelin::test::WriteFile(rig.folder / "points.txt", "1,113.9,22.5,7,60,2,90\n");
    window->resize(700, 500);
    QVERIFY(Drawn(*window));
    Wheel(CanvasOf(*window), {300, 200}, 1);
    QVERIFY(Drawn(*window));
    QVERIFY(CountColour(window->grab().toImage(), TypeColour(3)) > 0);
    QCOMPARE(CountColour(window->grab().toImage(), TypeColour(7)), 0);
    // Choosing Map while the window is open is what makes it read the file again; the same window
    // object is used on.
    QVERIFY(rig.ChooseFromContextMenu(QStringLiteral("Map")));
    QVERIFY(Drawn(*window));
    QVERIFY(CountColour(window->grab().toImage(), TypeColour(7)) > 0);
}

void MapWindowTest::zoomsAroundThePointerPansAndFits() {
    DialogRig rig;
    MapWindow* window = OpenList(rig, "1,100,10,3,60,1,0\n2,120,30,5,60,1,0\n");
    QVERIFY(window != nullptr);
    MapCanvas& canvas = CanvasOf(*window);
    const GeoBox fitted = canvas.Showing().value();

    // The place under the pointer stays under it.
    const QPointF at = Spot(canvas, 105, 15);
    Wheel(canvas, at, 2);
    const GeoBox zoomed = canvas.Showing().value();
    QVERIFY(Within(zoomed, fitted));
    // Two notches must narrow the view to under 70 percent: a fitted width of 30 degrees would
    // have to drop below 21.
    QVERIFY(zoomed.east - zoomed.west < (fitted.east - fitted.west) * 0.7);
    const QPointF stays = Spot(canvas, 105, 15);
    QVERIFY(qAbs(stays.x() - at.x()) < 0.5 && qAbs(stays.y() - at.y()) < 0.5);
    QVERIFY(Drawn(*window));

    // A drag to the right brings in what lies to the west.
    const QPoint from = at.toPoint();
    // Taken before the drag, but valid after it too, because a pan leaves the scale alone. At 20
    // pixels per degree, the 40 pixels dragged below would move the west edge by 2 degrees.
    const double lonPerPixel = 1 / ViewOf(canvas).PixelsPerDegreeLon();
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(&canvas, from + QPoint(20, 0));
    QTest::mouseMove(&canvas, from + QPoint(40, 0));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, from + QPoint(40, 0));
    const GeoBox panned = canvas.Showing().value();
    QVERIFY(qAbs(zoomed.west - panned.west - 40 * lonPerPixel) < 1e-6);
    // The drag was purely horizontal, so the latitudes must not move.
    QVERIFY(qAbs(zoomed.north - panned.north) < 1e-6);
    QVERIFY(Drawn(*window));

    // Never beyond the world, however far it is zoomed out or dragged.
    Wheel(canvas, at, -40);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(&canvas, from + QPoint(300, 300));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, from + QPoint(300, 300));
    // A default GeoBox stands for the whole world here.
    QVERIFY(Within(canvas.Showing().value(), GeoBox{}));
    QVERIFY(Drawn(*window));

    // Home is sent to the combo box, not the canvas: it must fit the map even when the box has the
    // focus. The F key and the Fit button follow, each after a fresh zoom so that the view has
    // something to go back from.
    QTest::keyClick(window->findChild<QComboBox*>(QStringLiteral("mapShows")), Qt::Key_Home);
    QVERIFY(Drawn(*window));
    QVERIFY(Same(canvas.Showing().value(), fitted));
    Wheel(canvas, at, 3);
    QVERIFY(Drawn(*window));
    QTest::keyClick(&canvas, Qt::Key_F);
    QVERIFY(Drawn(*window));
    QVERIFY(Same(canvas.Showing().value(), fitted));
    Wheel(canvas, at, 3);
    QVERIFY(Drawn(*window));
    window->findChild<QPushButton*>(QStringLiteral("mapFit"))->click();
    QVERIFY(Drawn(*window));
    QVERIFY(Same(canvas.Showing().value(), fitted));

    // Until the new picture comes (only through the event loop), the last one stands in for
    // it, moved and scaled to the new view.
    Wheel(canvas, Spot(canvas, 110, 20), -1);
    QVERIFY(!canvas.UpToDate());
    // grab() paints without running the event loop, so no new picture can arrive in between.
    // Waiting with Drawn here would defeat the check.
    const QImage interim = canvas.grab().toImage();
    for (const auto& [lon, lat, type] : {std::tuple(100.0, 10.0, 3), std::tuple(120.0, 30.0, 5)}) {
        const tarvelin::Rgb colour = TypeColour(static_cast<std::uint8_t>(type));
        QCOMPARE(interim.pixel(Spot(canvas, lon, lat).toPoint()),
                 qRgb(colour.red, colour.green, colour.blue));
    }
}

void MapWindowTest::namesThePointUnderThePointer() {
    DialogRig rig;
    MapWindow* window = OpenList(rig, kList);
    QVERIFY(window != nullptr);
    MapCanvas& canvas = CanvasOf(*window);
    // The text shown while no point is named; it comes back when the pointer leaves the points.
    const QString hint = Label(*window, "mapPoint");

    // A little off the centre: the pick has to accept a near miss of two pixels across and one up.
    Hover(canvas, Spot(canvas, 114.3, 22.6) + QPointF(2, -1));
    QTRY_COMPARE(
        Label(*window, "mapPoint"),
        QStringLiteral("line 4: IDX 3, LON 114.3, LAT 22.6, TYPE 5, SPEED 60, DIR 0, ANGLE 0"));
    Hover(canvas, Spot(canvas, 113.9, 22.5));
    QTRY_COMPARE(
        Label(*window, "mapPoint"),
        QStringLiteral("line 2: IDX 1, LON 113.9, LAT 22.5, TYPE 3, SPEED 60, DIR 2, ANGLE 90"));
    // Away from every point.
    Hover(canvas, Spot(canvas, 113.9, 22.5) + QPointF(30, 30));
    QTRY_COMPARE(Label(*window, "mapPoint"), hint);
}

void MapWindowTest::namesAPackageRecord() {
    DialogRig rig;
    const auto package = rig.folder / "dog.bin";
    WritePackage(package);
    rig.Browse("packageBrowse", package);
    MapWindow* window = OpenMap(rig);
    QVERIFY(window != nullptr && Drawn(*window));
    MapCanvas& canvas = CanvasOf(*window);
    Hover(canvas, Spot(canvas, 113.9, 22.5));
    // A package has records instead of lines, and the text names no DIR because a record does not
    // show one. The coordinates come with five decimals, unlike the list's, which appear as
    // written.
    QTRY_COMPARE(Label(*window, "mapPoint"),
                 QStringLiteral("record 1: ID 1, LAT 22.50000, LON 113.90000, TYPE 6, SPEED 60, "
                                "ANGLE 90"));
}

void MapWindowTest::readsAGisFileAsTheJobsDo() {
    DialogRig rig;
    const auto gpx = rig.folder / "phone.gpx";
    tarvelin::test::WriteFile(gpx, tarvelin::test::kPhoneGpx);
    rig.Browse("pointListBrowse", gpx);
    MapWindow* window = OpenMap(rig);
    QVERIFY(window != nullptr && Drawn(*window));
    QVERIFY(Label(*window, "mapNotice").isEmpty());
    MapCanvas& canvas = CanvasOf(*window);
    Hover(canvas, Spot(canvas, 151.2093, -33.86785));
    // Only the start is compared, leaving the exact digits of the converted coordinates open. On
    // failure the message shows the text found.
    QTRY_VERIFY2(Label(*window, "mapPoint").startsWith(QStringLiteral("point 2: IDX 18, LON ")),
                 qPrintable(Label(*window, "mapPoint")));
}

void MapWindowTest::switchesBetweenTheListAndThePackage() {
    DialogRig rig;
    const auto package = rig.folder / "dog.bin";
    WritePackage(package);
    const auto points = rig.folder / "points.txt";
    tarvelin::test::WriteFile(points, kList);
    rig.Browse("packageBrowse", package);
    rig.Browse("pointListBrowse", points);
    MapWindow* window = OpenMap(rig);
    QVERIFY(window != nullptr && Drawn(*window));
    auto* shows = window->findChild<QComboBox*>(QStringLiteral("mapShows"));
    // With both files chosen, the window opens on the list.
    QCOMPARE(shows->currentText(), QStringLiteral("Point list"));
    QVERIFY(CountColour(window->grab().toImage(), TypeColour(6)) == 0);
    // Back and forth: the package can be shown again after the list.
    for (const int type : {6, 3, 6}) {
        QTest::keyClick(shows, type == 6 ? Qt::Key_Down : Qt::Key_Up);
        QVERIFY(Drawn(*window));
        QVERIFY(CountColour(window->grab().toImage(), TypeColour(type)) > 0);
        QCOMPARE(CountColour(window->grab().toImage(), TypeColour(type == 6 ? 3 : 6)), 0);
    }
    QCOMPARE(shows->currentText(), QStringLiteral("Package"));
}

// While it is open, what the dialog's Browse buttons choose shows without the Map command; a
// package path whose file is not there yet leaves the list on show.
void MapWindowTest::followsTheFilesChosenInTheDialog() {
    DialogRig rig;
    MapWindow* window = OpenList(rig, kList);
    QVERIFY(window != nullptr);
    auto* shows = window->findChild<QComboBox*>(QStringLiteral("mapShows"));
    const auto other = rig.folder / "other.txt";
    // Type 7 occurs in neither kList nor the package, so its colour can only come from this file.
    tarvelin::test::WriteFile(other, "1,100,10,7,60,1,0\n2,101,11,7,60,1,0\n");
    rig.Browse("pointListBrowse", other);
    QVERIFY(Drawn(*window));
    QVERIFY(CountColour(window->grab().toImage(), TypeColour(7)) > 0);
    QCOMPARE(CountColour(window->grab().toImage(), TypeColour(3)), 0);

    rig.Browse("packageBrowse", rig.folder / "new.bin");
    QVERIFY(Drawn(*window));
    QCOMPARE(shows->currentText(), QStringLiteral("Point list"));
    QVERIFY(CountColour(window->grab().toImage(), TypeColour(7)) > 0);

    const auto package = rig.folder / "dog.bin";
    // Written before it is chosen: the switch to the package depends on the file being there at
    // that moment, as the "new.bin" step shows.
    WritePackage(package);
    rig.Browse("packageBrowse", package);
    QVERIFY(Drawn(*window));
    QCOMPARE(shows->currentText(), QStringLiteral("Package"));
    QVERIFY(CountColour(window->grab().toImage(), TypeColour(6)) > 0);
    QCOMPARE(CountColour(window->grab().toImage(), TypeColour(7)), 0);
}

// The package job's output shows once written, and on show it is read again when a job
// writes it anew.
void MapWindowTest::showsThePackageTheJobWrites() {
    DialogRig rig;
    MapWindow* window = OpenList(rig, kList);
    QVERIFY(window != nullptr);
    auto* shows = window->findChild<QComboBox*>(QStringLiteral("mapShows"));
    // Nothing exists at this path yet, so the list stays on show until the job has written the
    // package.
    rig.Browse("packageBrowse", rig.folder / "out.bin");
    rig.Click("packageJobButton");
    rig.Click("startButton");
    QVERIFY(Drawn(*window));
    QCOMPARE(shows->currentText(), QStringLiteral("Package"));
    QVERIFY(CountColour(window->grab().toImage(), TypeColour(3)) > 0);

    // Same place, other type. The package gets the new colour only if the job runs again and the
    // window then reads its output again; the choice must stay on Package meanwhile.
    tarvelin::test::WriteFile(rig.folder / "points.txt", "1,113.9,22.5,7,60,1,90\n");
    rig.Click("startButton");
    QVERIFY(Drawn(*window));
    QCOMPARE(shows->currentText(), QStringLiteral("Package"));
    QVERIFY(CountColour(window->grab().toImage(), TypeColour(7)) > 0);
    QCOMPARE(CountColour(window->grab().toImage(), TypeColour(3)), 0);
}

// Closed while a GIS file of many points is still being read, the window gives the reading
// up; opened again, it reads the file anew and shows all of it.
void MapWindowTest::readsAgainWhenOpenedAfterClosingMidWay() {
    DialogRig rig;
    std::string features;
    // Enough points that the reading is likely to be under way when the window closes. Longitudes
    // run from 100 to 119 and repeat: i = 19 gives 119, i = 20 gives 100 again. The first feature
    // goes without the leading comma to keep the JSON valid.
    for (int i = 0; i < 20000; ++i) {
        features += std::string(i == 0 ? "" : ",") +
                    R"({"type":"Feature","properties":{"type":4},"geometry":{"type":"Point",)" +
                    R"("coordinates":[)" + std::to_string(100 + i % 20) + ",30]}}";
    }
    const auto source = rig.folder / "many.geojson";
    tarvelin::test::WriteFile(source,
                              R"({"type":"FeatureCollection","features":[)" + features + "]}");
    rig.Browse("pointListBrowse", source);
    MapWindow* window = OpenMap(rig);
    QVERIFY(window != nullptr);
    // OpenMap has not waited for the picture, and neither may the test, or there would be no
    // reading left to interrupt. The pointer is used again below, so closing must hide the window
    // rather than delete it.
    window->close();
    QVERIFY(rig.ChooseFromContextMenu(QStringLiteral("Map")));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(Drawn(*window));
    QVERIFY(Label(*window, "mapNotice").isEmpty());
    QVERIFY(CountColour(window->grab().toImage(), TypeColour(4)) > 0);
}

void MapWindowTest::saysSoWithoutAChosenFile() {
    DialogRig rig;
    // A package path whose file does not exist yet does not count.
    rig.Browse("packageBrowse", rig.folder / "new.bin");
    MapWindow* window = OpenMap(rig);
    QVERIFY(window != nullptr);
    QVERIFY(Label(*window, "mapNotice").startsWith("No file chosen"));
}

void MapWindowTest::saysWhyAFileCannotBeShown() {
    DialogRig rig;
    const auto points = rig.folder / "gone.txt";
    rig.Browse("pointListBrowse", points);
    MapWindow* window = OpenMap(rig);
    QVERIFY(window != nullptr);
    // Polled, since the failure may be reported after the window is exposed. The notice has to
    // name the file, not just say that something failed.
    QTRY_VERIFY(Label(*window, "mapNotice").contains(QStringLiteral("gone.txt")));
}

void MapWindowTest::legendLinesHideAndShowTheirTypes() {
    DialogRig rig;
    MapWindow* window = OpenList(rig, kList);
    QVERIFY(window != nullptr);
    MapCanvas& canvas = CanvasOf(*window);
    // The place is kept for the second click as well, which works only if a hidden type's line
    // stays where it is in the legend.
    const std::optional<QPoint> typeFive = LegendLine(canvas, 5);
    QVERIFY(typeFive && LegendLine(canvas, 3) && LegendLine(canvas, std::nullopt));
    const QString hint = Label(*window, "mapPoint");
    Hover(canvas, Spot(canvas, 113.9, 22.5));
    QTRY_VERIFY(Label(*window, "mapPoint").startsWith(QStringLiteral("line 2:")));

    QTest::mouseClick(&canvas, Qt::LeftButton, {}, *typeFive);
    QVERIFY(Drawn(*window));
    // One click hides one type, yet two points vanish: the third row has no type of its own and
    // takes 5 from the second.
    QCOMPARE(canvas.Hidden().types.count(), 1U);
    const QImage hidden = canvas.grab().toImage();
    // The whole canvas is counted, so the faded legend line must not show the type's full colour
    // either.
    QCOMPARE(CountColour(hidden, TypeColour(5)), 0);
    QVERIFY(CountColour(hidden, TypeColour(3)) > 0);
    // The pick no longer finds the hidden points: over one, nothing is named.
    Hover(canvas, Spot(canvas, 113.9, 22.5) + QPointF(1, 1));
    QTRY_VERIFY(Label(*window, "mapPoint").startsWith(QStringLiteral("line 2:")));
    Hover(canvas, Spot(canvas, 114.3, 22.6));
    QTRY_COMPARE(Label(*window, "mapPoint"), hint);

    // A click on the faded line shows them again, named as before.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, *typeFive);
    QVERIFY(Drawn(*window));
    QVERIFY(CountColour(canvas.grab().toImage(), TypeColour(5)) > 0);
    Hover(canvas, Spot(canvas, 114.3, 22.6) + QPointF(1, -1));
    QTRY_VERIFY(Label(*window, "mapPoint").startsWith(QStringLiteral("line 4:")));
}

// Negative longitudes are not in 24 bits: both points are ringed, and crossed where the
// device reads them.
void MapWindowTest::legendLinesHideAndShowTheWarnings() {
    DialogRig rig;
    MapWindow* window = OpenList(rig, "1,-0.5,40.0,0,60,1,90\n2,-0.4,40.1,2,60,1,90\n");
    QVERIFY(window != nullptr);
    MapCanvas& canvas = CanvasOf(*window);
    QVERIFY(CountWarningPixels(canvas) > 20);
    const std::optional<QPoint> warnings = LegendLine(canvas, std::nullopt);
    QVERIFY(warnings);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, *warnings);
    QVERIFY(Drawn(*window));
    QVERIFY(canvas.Hidden().warnings);
    QCOMPARE(CountWarningPixels(canvas), 0);
    // Hiding the warnings takes away their marks only; the points themselves stay drawn.
    QVERIFY(CountColour(canvas.grab().toImage(), TypeColour(2)) > 0);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, *warnings);
    QVERIFY(Drawn(*window));
    QVERIFY(CountWarningPixels(canvas) > 20);
}

// Zoomed in notch by notch as far as it goes, the place under the pointer stays there; at the
// limit a further wheel step does nothing, where it used to move the view.
void MapWindowTest::wheelAtTheZoomLimitLeavesTheView() {
    DialogRig rig;
    MapWindow* window = OpenList(rig, "1,100,10,3,60,1,0\n2,120,30,5,60,1,0\n");
    QVERIFY(window != nullptr);
    MapCanvas& canvas = CanvasOf(*window);
    const QPointF at = Spot(canvas, 104, 13);
    GeoBox limit = canvas.Showing().value();
    // Ends at the first notch that leaves the view as it was, with `limit` holding that view. The
    // cap of 80 keeps the loop finite if the view went on changing.
    for (int notch = 0; notch < 80; ++notch) {
        Wheel(canvas, at, 1);
        const GeoBox zoomed = canvas.Showing().value();
        const QPointF stays = Spot(canvas, 104, 13);
        QVERIFY(qAbs(stays.x() - at.x()) < 0.5 && qAbs(stays.y() - at.y()) < 0.5);
        if (Same(zoomed, limit)) {
            break;
        }
        limit = zoomed;
    }
    QVERIFY(Drawn(*window));
    QVERIFY(limit.north - limit.south < 0.1);
    // The spots away from `at` matter: a step that kept the scale but still moved the view towards
    // the pointer would show there.
    for (const QPointF& spot : {at, at + QPointF(150, 90), at - QPointF(40, 60)}) {
        Wheel(canvas, spot, 1);
        QVERIFY(Same(canvas.Showing().value(), limit));
    }
    // Read without waiting: a refused step must not even ask for a new picture.
    QVERIFY(canvas.UpToDate());
}

// Its point dragged out of the plot, the fields below the map no longer name it.
void MapWindowTest::namedPointClearsWhenItLeavesTheView() {
    DialogRig rig;
    MapWindow* window = OpenList(rig, kList);
    QVERIFY(window != nullptr);
    MapCanvas& canvas = CanvasOf(*window);
    const QString hint = Label(*window, "mapPoint");
    const QPoint point = Spot(canvas, 113.9, 22.5).toPoint();
    Hover(canvas, point);
    QTRY_VERIFY(Label(*window, "mapPoint").startsWith(QStringLiteral("line 2:")));
    // Twenty pixels left of the plot at the same height. The point moves with the pointer, so it
    // ends up there too.
    const QPoint outside(static_cast<int>(ViewOf(canvas).PlotLeft()) - 20, point.y());
    QTest::mousePress(&canvas, Qt::LeftButton, {}, point);
    QTest::mouseMove(&canvas, (point + outside) / 2);
    QTest::mouseMove(&canvas, outside);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, outside);
    QVERIFY(Drawn(*window));
    QTRY_COMPARE(Label(*window, "mapPoint"), hint);
}

// Closed, the dialog moved, and opened again: beside the dialog where it now is.
void MapWindowTest::opensBesideTheDialogWhereverItWasMoved() {
    DialogRig rig;
    MapWindow* window = OpenList(rig, kList);
    QVERIFY(window != nullptr);
    const QRect screen = rig.dialog->screen()->availableGeometry();
    // First against the right edge of the screen, then the left, so a map put on the same side
    // each time cannot pass both rounds.
    for (const QPoint& to : {QPoint(screen.right() - rig.dialog->frameGeometry().width(), 40),
                             QPoint(screen.left(), 10)}) {
        window->close();
        rig.dialog->move(to);
        // The move may take effect later; opening the map sooner could place it by the dialog's
        // old position.
        QTRY_COMPARE(rig.dialog->frameGeometry().topLeft(), to);
        QVERIFY(rig.ChooseFromContextMenu(QStringLiteral("Map")));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(screen.contains(window->frameGeometry()));
        QVERIFY(!window->frameGeometry().intersects(rig.dialog->frameGeometry()));
    }
}

// Whether the type-0 camera at `lon`, `lat` shows its speed in a ring of its type's colour and
// its id above it.
bool SignedAndNamed(MapCanvas& canvas, double lon, double lat) {
    const QImage image = canvas.grab().toImage();
    const QPoint dot = Spot(canvas, lon, lat).toPoint();
    const tarvelin::Rgb colour = TypeColour(0);
    int ring = 0;
    // Samples 3 by 3 pixels ten to the left and ten to the right of the centre, where the ring
    // crosses its height. Of the 18, at least three must have the exact colour; the rest may be
    // antialiased.
    for (const int side : {-10, 10}) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                ring += image.pixel(dot + QPoint(side + dx, dy)) ==
                                qRgb(colour.red, colour.green, colour.blue)
                            ? 1
                            : 0;
            }
        }
    }
    // The id is looked for in a box 18 wide and 12 high above the sign. With the dot at 200, 300
    // that is x 191 to 208 and y 260 to 271; seven dark pixels are enough. The dot needs 40 pixels
    // of image above it.
    int dark = 0;
    for (int y = dot.y() - 40; y < dot.y() - 28; ++y) {
        for (int x = dot.x() - 9; x < dot.x() + 9; ++x) {
            dark += qGray(image.pixel(x, y)) < 90 ? 1 : 0;
        }
    }
    return ring > 2 && dark > 6;
}

// Two cameras a street apart: the window is at street zoom, where each shows its speed and id.
void MapWindowTest::namesTheCamerasOfAStreet() {
    DialogRig rig;
    MapWindow* window =
        OpenList(rig, "42,114.1000,22.5000,0,60,1,90\n43,114.1040,22.5030,2,80,1,0\n");
    QVERIFY(window != nullptr);
    // Only the first camera is of type 0, the type whose colour the check looks for.
    QVERIFY(SignedAndNamed(CanvasOf(*window), 114.1, 22.5));
}

// A list too big for its labels to be held: zoomed in on a street, they come from the file.
void MapWindowTest::namesTheCamerasOfAStreetInABigList() {
    DialogRig rig;
    std::string list = "42,114.1000,22.5000,0,60,1,90\n";
    // Runs one past kVectorPoints, so the list exceeds it even without the camera. The rest form a
    // grid 300 wide, far from the street: i = 301 lies at 0.05, 40.03. Their type is 1, so none
    // can pass for the type 0 camera.
    for (std::uint64_t i = 0; i <= tarvelin::kVectorPoints; ++i) {
        list += "1," + std::to_string(i % 300 * 0.05) + "," + std::to_string(40 + i / 300 * 0.03) +
                ",1,60,1,0\n";
    }
    MapWindow* window = OpenList(rig, list.c_str());
    QVERIFY(window != nullptr);
    MapCanvas& canvas = CanvasOf(*window);
    // Has no cap: it relies on the canvas allowing at least kStreetZoom. The position is computed
    // anew for each notch to keep the camera under the pointer.
    while (ViewOf(canvas).PixelsPerDegreeLat() < tarvelin::kStreetZoom) {
        Wheel(canvas, Spot(canvas, 114.1, 22.5), 1);
    }
    QVERIFY(Drawn(*window));
    // Polled even though the picture is current, as the sign and id may follow later.
    QTRY_VERIFY(SignedAndNamed(canvas, 114.1, 22.5));
}

QTEST_MAIN(MapWindowTest)
#include "map_window_test.moc"

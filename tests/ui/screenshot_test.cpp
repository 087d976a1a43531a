/*
 * Renders the dialogs and the map window to PNG files in a folder set by the build. The images are
 * not compared with anything; the checks make sure that a window is exposed, its map is current
 * and the wanted point is named before the picture is taken. The dialogs go through Save, which
 * adds a painted title bar, while the map is saved as grabbed, after OpenMap has brought it to a
 * fixed size and PointAt has filled the line below it.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include "mapping/city_details.h"
#include "tests/ui/dialog_rig.h"
#include "ui/about_dialog.h"
#include "ui/map_canvas.h"

namespace {

// The offscreen platform draws no window frame, so a plain title bar with the icon and the
// caption is painted above the dialog to show its Chinese caption too. The map window is shown
// as it is grabbed.
QImage WithTitleBar(QWidget& window) {
    const QPixmap content = window.grab();
    const int barHeight = 28;
    QImage image(content.width(), content.height() + barHeight, QImage::Format_RGB32);
    // RGB32 starts with undefined pixels, so the whole image is filled before anything is painted.
    image.fill(window.palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.fillRect(0, 0, image.width(), barHeight, QColor(0x1f, 0x4e, 0x79));
    // A 16 pixel icon with 6 above and below fills the bar's 28. The caption starts at 6 + 16 + 6
    // = 28 and, being 34 narrower than the image, ends 6 before the right edge.
    window.windowIcon().paint(&painter, 6, 6, 16, 16);
    painter.setPen(Qt::white);
    painter.setFont(window.font());
    painter.drawText(QRect(28, 0, image.width() - 34, barHeight), Qt::AlignVCenter,
                     window.windowTitle());
    painter.drawPixmap(0, barHeight, content);
    return image;
}

// mkpath also succeeds if the folder exists. A failed QVERIFY leaves only this helper; the test is
// still marked as failed.
void SaveImage(const QImage& image, const QString& name) {
    const QString folder = QStringLiteral(TARVELIN_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + u'/' + name;
    QVERIFY2(image.save(file), qPrintable("cannot write " + file));
}

QPoint Spot(const tarvelin::ui::MapCanvas& canvas, double lon, double lat) {
    const tarvelin::MapView view =
        tarvelin::MapView::Showing(canvas.width(), canvas.height(), *canvas.Showing());
    return QPointF(view.X(lon), view.Y(lat)).toPoint();
}

// The window on the sample list, as big as on a desktop screen (the offscreen one is small).
tarvelin::ui::MapCanvas* OpenMap(tarvelin::test::DialogRig& rig) {
    rig.Browse("pointListBrowse", TARVELIN_TEST_DATA_DIR "/points-sample.txt");
    rig.dialog->show();
    if (!QTest::qWaitForWindowExposed(rig.dialog.get()) ||
        !rig.ChooseFromContextMenu(QStringLiteral("Map"))) {
        return nullptr;
    }
    // Searched from the dialog, so the map window has to stay its child, although it is a window
    // of its own.
    auto* window = rig.dialog->findChild<QWidget*>(QStringLiteral("mapWindow"));
    if (window == nullptr) {
        return nullptr;
    }
    window->resize(960, 600);
    auto* canvas = window->findChild<tarvelin::ui::MapCanvas*>(QStringLiteral("mapCanvas"));
    // Both conditions are needed: before the resize takes effect, the picture for the small size
    // may already count as current. 900 leaves room for margins within the 960.
    return QTest::qWaitFor([&] { return canvas->size().width() > 900 && canvas->UpToDate(); })
               ? canvas
               : nullptr;
}

// Pointing at a point names it below the map.
void PointAt(tarvelin::ui::MapCanvas& canvas, double lon, double lat, const QString& named) {
    // The event goes to the native window, so the canvas position is converted to window
    // coordinates first.
    QWidget* window = canvas.window();
    QTest::mouseMove(window->windowHandle(), canvas.mapTo(window, Spot(canvas, lon, lat)));
    auto* label = window->findChild<QLabel*>(QStringLiteral("mapPoint"));
    QTRY_VERIFY2(label->text().startsWith(named), qPrintable(label->text()));
}

void Save(QWidget& window, const QString& name) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SaveImage(WithTitleBar(window), name);
}

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

  private slots:
    void rendersTheDialogs();
    void rendersTheMapWindow();
    void rendersTheMapWindowAtStreetZoom();
};

void ScreenshotTest::rendersTheDialogs() {
    tarvelin::test::DialogRig rig;
    const auto points = rig.folder / "points.txt";
    tarvelin::test::WriteFile(points, "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n1,113.9,22.5,1,60,2,90\n");
    rig.Browse("pointListBrowse", points);
    // The output path is only chosen here; the job started below is what would fill it, and the
    // dialog is saved after that start.
    rig.Browse("earthBrowse", rig.folder / "earth.txt");
    rig.Click("earthJobButton");
    rig.Click("startButton");
    Save(*rig.dialog, QStringLiteral("main-dialog.png"));

    tarvelin::ui::CAboutDlg about;
    Save(about, QStringLiteral("about-dialog.png"));
}

void ScreenshotTest::rendersTheMapWindow() {
    tarvelin::test::DialogRig rig;
    tarvelin::ui::MapCanvas* canvas = OpenMap(rig);
    QVERIFY(canvas != nullptr);
    PointAt(*canvas, 116.39748, 39.90872, QStringLiteral("line 11:"));
    SaveImage(canvas->window()->grab().toImage(), QStringLiteral("map-window.png"));
}

// Zoomed in on the two cameras of western Shenzhen, wheel notch by wheel notch, with type 4
// switched off in the legend.
void ScreenshotTest::rendersTheMapWindowAtStreetZoom() {
    tarvelin::test::DialogRig rig;
    tarvelin::ui::MapCanvas* canvas = OpenMap(rig);
    QVERIFY(canvas != nullptr);
    // Computed from the canvas at each call, so the loop sees the effect of the notch just sent.
    const auto scale = [&] {
        return tarvelin::MapView::Showing(canvas->width(), canvas->height(), *canvas->Showing())
            .PixelsPerDegreeLat();
    };
    // Goes a fifth past the street zoom, so the view is clearly beyond the threshold and not just
    // on it.
    while (scale() < tarvelin::kStreetZoom * 1.2) {
        const QPointF at = Spot(*canvas, 113.9413, 22.5360);
        QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &wheel);
    }
    QTRY_VERIFY(canvas->UpToDate());
    for (const tarvelin::LegendEntry& entry : canvas->Legend()) {
        if (entry.type == 4) {
            // Clicked exactly once, as a second click would show the type again.
            QTest::mouseClick(canvas, Qt::LeftButton, {},
                              QPointF(entry.left + 20, entry.top + entry.height / 2).toPoint());
        }
    }
    // Waits for the redrawn picture and checks that type 4 is really off, so a click that missed
    // the line fails here instead of giving a wrong image.
    QTRY_VERIFY(canvas->UpToDate() && canvas->Hidden().types[4]);
    PointAt(*canvas, 113.93245, 22.54012, QStringLiteral("line 2:"));
    SaveImage(canvas->window()->grab().toImage(), QStringLiteral("map-window-street.png"));
}

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"

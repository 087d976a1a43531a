/*
 * Drives the dialogs and the map window through their own buttons and menu and writes a picture of
 * each to the screenshot folder. The two dialogs take one path: shown, waited for until exposed,
 * grabbed, given a painted title bar and saved. The map window is grabbed directly, once its
 * canvas has caught up and the pointer has made a point's name appear. The pictures are not
 * compared with stored ones.
 */
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTest>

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
    image.fill(window.palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.fillRect(0, 0, image.width(), barHeight, QColor(0x1f, 0x4e, 0x79));
    // The 16-pixel icon sits 6 pixels from the top, which centres it in the 28-pixel bar: 6 + 16 +
    // 6. The caption starts at x 28, and its width leaves 6 pixels free at the right: a 400-pixel
    // image gives 366, ending at 394.
    window.windowIcon().paint(&painter, 6, 6, 16, 16);
    painter.setPen(Qt::white);
    painter.setFont(window.font());
    painter.drawText(QRect(28, 0, image.width() - 34, barHeight), Qt::AlignVCenter,
                     window.windowTitle());
    painter.drawPixmap(0, barHeight, content);
    return image;
}

void SaveImage(const QImage& image, const QString& name) {
    const QString folder = QStringLiteral(TARVELIN_SCREENSHOT_DIR);
    // A failed check returns from this helper only: the test is marked as failed, but the caller
    // goes on.
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + u'/' + name;
    QVERIFY2(image.save(file), qPrintable("cannot write " + file));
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
};

void ScreenshotTest::rendersTheDialogs() {
    tarvelin::test::DialogRig rig;
    const auto points = rig.folder / "points.txt";
    tarvelin::test::WriteFile(points, "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n1,113.9,22.5,1,60,2,90\n");
    rig.Browse("pointListBrowse", points);
    rig.Browse("earthBrowse", rig.folder / "earth.txt");
    rig.Click("earthJobButton");
    rig.Click("startButton");
    Save(*rig.dialog, QStringLiteral("main-dialog.png"));

    tarvelin::ui::CAboutDlg about;
    Save(about, QStringLiteral("about-dialog.png"));
}

void ScreenshotTest::rendersTheMapWindow() {
    tarvelin::test::DialogRig rig;
    rig.Browse("pointListBrowse", TARVELIN_TEST_DATA_DIR "/points-sample.txt");
    rig.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.dialog.get()));
    QVERIFY(rig.ChooseFromContextMenu(QStringLiteral("Map")));
    auto* window = rig.dialog->findChild<QWidget*>(QStringLiteral("mapWindow"));
    QVERIFY(window != nullptr);
    // As big as on a desktop screen; the offscreen one is small.
    window->resize(960, 600);
    auto* canvas = window->findChild<tarvelin::ui::MapCanvas*>(QStringLiteral("mapCanvas"));
    // Both conditions must hold before the view is computed, because it is built from the canvas
    // size and from what Showing() points to.
    QTRY_VERIFY(canvas->size().width() > 900 && canvas->UpToDate());
    // Pointing at a point names it below the map.
    const tarvelin::MapView view =
        tarvelin::MapView::Showing(canvas->width(), canvas->height(), *canvas->Showing());
    // MapView gives pixels within the canvas, while the mouse event goes to the top-level window,
    // so the point is mapped first.
    const QPoint point =
        canvas->mapTo(window, QPoint(qRound(view.X(116.39748)), qRound(view.Y(39.90872))));
    QTest::mouseMove(window->windowHandle(), point);
    auto* named = window->findChild<QLabel*>(QStringLiteral("mapPoint"));
    QTRY_VERIFY2(named->text().startsWith(QStringLiteral("line 11:")), qPrintable(named->text()));
    SaveImage(window->grab().toImage(), QStringLiteral("map-window.png"));
}

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"

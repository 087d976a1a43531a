#include "ui/map_window.h"

#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "device/package_writer.h"
#include "device/record_encoding.h"
#include "mapping/map_drawing.h"
#include "tests/ui/dialog_rig.h"

namespace {

using tarvelin::TypeColour;
using tarvelin::test::DialogRig;
using tarvelin::ui::MapWindow;

MapWindow* OpenMap(DialogRig& rig) {
    rig.dialog->show();
    if (!QTest::qWaitForWindowExposed(rig.dialog.get())) {
        return nullptr;
    }
    if (!rig.ChooseFromContextMenu(QStringLiteral("Map"))) {
        return nullptr;
    }
    MapWindow* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        window = window != nullptr ? window : qobject_cast<MapWindow*>(widget);
    }
    if (window != nullptr && !QTest::qWaitForWindowExposed(window)) {
        return nullptr;
    }
    return window;
}

struct ClickCounter : QObject {
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
};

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

QString Notice(const MapWindow& window) {
    const auto* notice = window.findChild<QLabel*>(QStringLiteral("mapNotice"));
    return notice != nullptr && notice->isVisible() ? notice->text() : QString();
}

}  // namespace

class MapWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void showsTheChosenListBesideTheDialogAndRedrawsOnResize();
    void showsThePackageWhenNoListIsChosen();
    void saysSoWithoutAChosenFile();
};

void MapWindowTest::showsTheChosenListBesideTheDialogAndRedrawsOnResize() {
    DialogRig rig;
    const auto points = rig.folder / "points.txt";
    tarvelin::test::WriteFile(points, "1,113.9,22.5,3,60,2,90\n2,114.1,22.7,5,60,0,0\n");
    rig.Browse("pointListBrowse", points);
    // As the application runs it: exec() makes the dialog application-modal.
    rig.dialog->setWindowModality(Qt::ApplicationModal);
    MapWindow* window = OpenMap(rig);
    QVERIFY(window != nullptr);
    QVERIFY(window->isWindow());
    QVERIFY(Notice(*window).isEmpty());
    // The modal dialog does not block it: a click from the window system reaches it.
    ClickCounter clicks;
    window->installEventFilter(&clicks);
    const QPointF at(100, 100);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window->windowHandle(), at, window->windowHandle()->mapToGlobal(at), Qt::LeftButton,
        Qt::LeftButton, QEvent::MouseButtonPress);
    QCOMPARE(clicks.presses, 1);

    const QImage first = window->grab().toImage();
    QVERIFY(CountColour(first, TypeColour(3)) > 0);
    QVERIFY(CountColour(first, TypeColour(5)) > 0);

    window->resize(640, 420);
    QTRY_COMPARE(window->size(), QSize(640, 420));
    const QImage resized = window->grab().toImage();
    QCOMPARE(resized.deviceIndependentSize().toSize(), QSize(640, 420));
    QVERIFY(CountColour(resized, TypeColour(3)) > 0);
    QVERIFY(rig.dialog->isVisible());
}

void MapWindowTest::showsThePackageWhenNoListIsChosen() {
    DialogRig rig;
    const auto package = rig.folder / "dog.bin";
    tarvelin::PackageWriter writer;
    std::string error;
    QVERIFY(writer.Open(package, error));
    writer.WriteHeaders({2024, 2, 29});
    writer.Write(tarvelin::EncodeRecord(tarvelin::PointRow{"1", "22.5", "113.9", "60", "90", "6"}));
    QVERIFY(writer.Commit(error));
    rig.Browse("packageBrowse", package);

    MapWindow* window = OpenMap(rig);
    QVERIFY(window != nullptr);
    QVERIFY(Notice(*window).isEmpty());
    QVERIFY(CountColour(window->grab().toImage(), TypeColour(6)) > 0);
}

void MapWindowTest::saysSoWithoutAChosenFile() {
    DialogRig rig;
    // A package path whose file does not exist yet does not count.
    rig.Browse("packageBrowse", rig.folder / "new.bin");
    MapWindow* window = OpenMap(rig);
    QVERIFY(window != nullptr);
    QVERIFY(Notice(*window).startsWith("No file chosen"));
}

QTEST_MAIN(MapWindowTest)
#include "map_window_test.moc"

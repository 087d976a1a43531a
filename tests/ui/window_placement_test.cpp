/*
 * Checks PlaceBeside with plain rectangles, so no window has to be opened. Each table row gives an
 * anchor, the available area and the exact rectangle expected, while the wanted size of 960 by 600
 * and the smallest of 480 by 320 are the same for all rows. Besides matching exactly, the result
 * must lie within the available area.
 */
#include "ui/window_placement.h"

#include <QTest>

using tarvelin::ui::PlaceBeside;

class WindowPlacementTest : public QObject {
    Q_OBJECT

  private slots:
    void placesBesideWithinTheScreen_data();
    void placesBesideWithinTheScreen();
};

void WindowPlacementTest::placesBesideWithinTheScreen_data() {
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1920, 1040);
    const QSize wanted(960, 600);
    // The anchor ends at 100 + 600 = 700 and a gap of 8 follows, hence 708.
    QTest::newRow("right") << QRect(100, 100, 600, 500) << screen
                           << QRect(QPoint(708, 100), wanted);
    QTest::newRow("left when the right is short")
        << QRect(1000, 100, 600, 500) << screen << QRect(QPoint(32, 100), wanted);
    // Neither side holds 960: the right leaves 1920 - 1108 = 812 and the left 500 - 8 = 492, so
    // the width shrinks to 812 on the right.
    QTest::newRow("the roomier side, narrower")
        << QRect(500, 100, 600, 500) << screen << QRect(1108, 100, 812, 600);
    QTest::newRow("moved up from the bottom")
        << QRect(100, 800, 600, 200) << screen << QRect(QPoint(708, 440), wanted);
    QTest::newRow("a second screen") << QRect(2000, 100, 600, 500) << QRect(1920, 0, 1920, 1040)
                                     << QRect(QPoint(2608, 100), wanted);
    QTest::newRow("against the right edge")
        << QRect(1307, 100, 613, 531) << screen << QRect(QPoint(339, 100), wanted);
    QTest::newRow("at the top, under a panel")
        << QRect(100, 32, 600, 500) << QRect(0, 32, 1920, 1008) << QRect(QPoint(708, 32), wanted);
    // No room on either side, but below or above.
    const QRect portrait(0, 0, 1080, 1920);
    QTest::newRow("below, on a portrait screen")
        << QRect(100, 50, 613, 531) << portrait << QRect(QPoint(100, 589), wanted);
    QTest::newRow("above, at the foot of a portrait screen")
        << QRect(300, 1300, 613, 531) << portrait << QRect(QPoint(120, 692), wanted);
    // No room beside it: as small as allowed, over it but on the screen.
    QTest::newRow("a small screen")
        << QRect(100, 50, 600, 500) << QRect(0, 0, 800, 600) << QRect(320, 0, 480, 600);
    // Both sides leave less than 480, so the width drops to that minimum and ends at the right
    // edge: 1366 - 480 = 886.
    QTest::newRow("a laptop screen, the dialog in the middle")
        << QRect(376, 118, 613, 531) << QRect(0, 0, 1366, 768) << QRect(886, 118, 480, 600);
    QTest::newRow("a screen smaller than the window")
        << QRect(10, 10, 600, 500) << QRect(0, 0, 640, 480) << QRect(160, 0, 480, 480);
}

void WindowPlacementTest::placesBesideWithinTheScreen() {
    QFETCH(QRect, anchor);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    const QRect placed = PlaceBeside(anchor, QSize(960, 600), QSize(480, 320), available);
    QCOMPARE(placed, expected);
    QVERIFY(available.contains(placed));
}

QTEST_APPLESS_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"

/*
 * Works the whole dialog as a user does, with its file dialogs and message boxes answered by
 * doubles, and checks the messages, the status line, the files written and how the window behaves.
 * A click on Start returns only when the job has ended, but events are handled meanwhile. To look
 * or act during a job, a test therefore sets the presenter's whilePresented hook or queues a timer
 * before the click. Tests that depend on painting or on real window input show the dialog first
 * and wait until it is on screen.
 */
#include <qpa/qwindowsysteminterface.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "core/version.h"
#include "device/companion.h"
#include "staging/table_cursor.h"
#include "tests/geodata/gis_fixtures.h"
#include "tests/support/run_cli.h"
#include "tests/support/run_process.h"
#include "tests/ui/dialog_rig.h"
#include "ui/about_dialog.h"
#include "ui/message_presenter.h"
#include "ui/middle_elided_label.h"

using tarvelin::test::DialogRig;
using tarvelin::test::ReadFile;
using tarvelin::test::Shown;
using tarvelin::test::ToQString;
using tarvelin::test::WriteFile;
using tarvelin::ui::FileRequest;

namespace {

// The same message stands for a missing point list and for a missing output path.
const QString kMissingFile = Shown("ifor", "sorry！You did not select the file！");

// A header and nine points of exactly 32 bytes each: the Earth bar steps by ten.
std::string TenLinesOf32Bytes() {
    std::string text = "IDX,LON,LAT,TYPE,SPEED,DIR,ANGL\n";
    for (int i = 1; i <= 9; ++i) {
        // The padding zero keeps the number at two digits, so every line has the header's length:
        // 31 characters and a line feed. The file is 320 bytes and each line a tenth of it. A
        // tenth point would need "10" without the zero.
        text += "0" + std::to_string(i) + ",113.12345,22.54321,3,60,1,90\n";
    }
    return text;
}

// Keeps the text a label showed each time it was painted.
class PaintedTexts : public QObject {
  public:
    QStringList texts;

  protected:
    // An event filter runs before the label handles the event, so the text kept is the one about
    // to be drawn. Passing the event on to the base class lets the painting go ahead.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // The cast is unchecked: install this filter on a QLabel only.
            texts.append(static_cast<QLabel*>(watched)->text());
        }
        return QObject::eventFilter(watched, event);
    }
};

// An Earth job ready to start in a dialog on screen.
void ChooseEarthJobInShownDialog(DialogRig& rig) {
    WriteFile(rig.folder / "points.txt", TenLinesOf32Bytes());
    rig.Browse("pointListBrowse", rig.folder / "points.txt");
    rig.Browse("earthBrowse", rig.folder / "earth.txt");
    rig.Click("earthJobButton");
    rig.dialog->show();
    // The window must be active before the job starts, as the tests send it keys, clicks and close
    // requests meanwhile. QVERIFY leaves only this helper when it fails; the failure is recorded
    // against the running test.
    QVERIFY(QTest::qWaitForWindowActive(rig.dialog.get()));
}

// Runs in the first pass of the event loop, which comes once the job that is started next has
// begun.
void DuringTheJob(const std::function<void()>& step) { QTimer::singleShot(0, step); }

// The shape of the program's cursor override; -1 when there is none.
int OverrideCursorShape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // Qt numbers its cursor shapes from 0, the arrow, so -1 cannot be taken for one of them.
    return cursor == nullptr ? -1 : int(cursor->shape());
}

}  // namespace

class MainDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void startValidatesJobAndPaths_data();
    void startValidatesJobAndPaths();
    void browseAsksForTheRightFile_data();
    void browseAsksForTheRightFile();
    void cancelledBrowse_data();
    void cancelledBrowse();
    void earthJobRunsThroughTheDialog();
    void packagingRunsThroughTheDialog();
    void jobsRefuseAPackageAsPointsAndSayWhenNoPointWasRead();
    void gisFilePackagesAsImportThenPackage();
    void osmExtractIsReadForItsCameras();
    void switchingJobsKeepsThePaths();
    void keysEndTheDialog_data();
    void keysEndTheDialog();
    void pathEditsShowOnlyWhatBrowseChose_data();
    void pathEditsShowOnlyWhatBrowseChose();
    void modeBoxTakesOnlyDigits();
    void aboutBoxOpensWithF1();
    void windowIconComesInEverySize();
    void cursorFailureIsReportedAndInitGoesOn();
    void closeDuringAJobWaitsForItsEnd();
    void closeBoxDuringAJobEndsTheDialogAfterItsMessage();
    void inputDuringAJobIsDiscarded_data();
    void inputDuringAJobIsDiscarded();
    void busyCursorShowsOnlyWhileAJobWorks();
    void longStatusIsShortenedWithTheWholeTextInItsTooltip();
};

void MainDialogTest::startValidatesJobAndPaths_data() {
    QTest::addColumn<QString>("jobButton");
    QTest::addColumn<bool>("browsePointList");
    QTest::addColumn<bool>("browseOutputs");
    QTest::addColumn<QString>("expected");

    const QString noJob = Shown("info", "You did not choose a package！");
    // Both kinds of path are there, so only the missing choice of job can be the reason; the empty
    // button name means that no job button is clicked.
    QTest::newRow("no job chosen") << QString() << true << true << noJob;
    QTest::newRow("package without package path")
        << "packageJobButton" << true << false << kMissingFile;
    QTest::newRow("package without point list")
        << "packageJobButton" << false << true << kMissingFile;
    QTest::newRow("earth without earth path") << "earthJobButton" << true << false << kMissingFile;
    QTest::newRow("earth without point list") << "earthJobButton" << false << true << kMissingFile;
}

void MainDialogTest::startValidatesJobAndPaths() {
    QFETCH(QString, jobButton);
    QFETCH(bool, browsePointList);
    QFETCH(bool, browseOutputs);
    QFETCH(QString, expected);

    DialogRig rig;
    const auto points = rig.folder / "points.txt";
    WriteFile(points, TenLinesOf32Bytes());
    // A path typed into the edit is not a chosen point list.
    QTest::keyClicks(&rig.Find<QLineEdit>("pointListEdit"), ToQString(points));
    // Without this step the edit has only been typed into, and Start must still report the point
    // list as missing.
    if (browsePointList) {
        rig.Browse("pointListBrowse", points);
    }
    if (browseOutputs) {
        rig.Browse("packageBrowse", rig.folder / "out.bin");
        rig.Browse("earthBrowse", rig.folder / "earth.txt");
    }
    if (!jobButton.isEmpty()) {
        rig.Click(jobButton.toLatin1().constData());
    }
    rig.Click("startButton");

    QCOMPARE(rig.presenter.shown, QStringList{expected});
    // A refused start must come before any output is opened: neither the two chosen files nor the
    // second file that packaging writes may exist.
    QVERIFY(!std::filesystem::exists(rig.folder / "out.bin"));
    QVERIFY(!std::filesystem::exists(rig.folder / "earth.txt"));
    QVERIFY(!std::filesystem::exists(rig.folder / "GpsData16Bit.bin"));
}

void MainDialogTest::browseAsksForTheRightFile_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("ownedByDialog");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");

    // Each filter ends in the pattern that is matched, and the text before it is what the user
    // reads. "All files (*.*) (*)" therefore shows *.* but matches *, names without a dot
    // included. The empty title leaves the wording to the file dialog.
    QTest::newRow("point list") << "pointListBrowse" << true << true << QString()
                                << "Point lists (*.txt) (*.txt);;"
                                   "GPS and GIS files (*.gpx *.kml *.kmz *.geojson *.json *.gpkg "
                                   "*.shp *.csv *.fgb) (*.gpx *.kml *.kmz *.geojson *.json *.gpkg "
                                   "*.shp *.csv *.fgb);;OpenStreetMap extracts (*.osm.pbf *.osm) "
                                   "(*.osm.pbf *.osm);;All files (*.*) (*)";
    QTest::newRow("package") << "packageBrowse" << false << false << "Save DOG file"
                             << "Bin file (*.bin) (*.bin);;All files (*.*) (*)";
    QTest::newRow("earth") << "earthBrowse" << false << false << "save Eatrh file，Format：*.txt"
                           << "txt file (*.txt) (*.txt);;All files (*.*) (*)";
}

void MainDialogTest::browseAsksForTheRightFile() {
    QFETCH(QString, button);
    QFETCH(bool, opens);
    QFETCH(bool, ownedByDialog);
    QFETCH(QString, title);
    QFETCH(QString, filter);

    DialogRig rig;
    // The answer is Cancel; only the request the chooser recorded matters here.
    rig.Browse(button.toLatin1().constData(), std::nullopt);

    QCOMPARE(rig.chooser.requests.size(), 1u);
    const FileRequest& request = rig.chooser.requests.front();
    QCOMPARE(request.kind == FileRequest::Kind::kOpen, opens);
    QCOMPARE(request.owner == rig.dialog.get(), ownedByDialog);
    // For the Save dialogs it is not enough that the owner is some other widget: there must be
    // none.
    QVERIFY(ownedByDialog || request.owner == nullptr);
    QCOMPARE(request.title, title);
    QCOMPARE(request.filter, filter);
}

void MainDialogTest::cancelledBrowse_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("jobButton");
    QTest::addColumn<QString>("expected");

    // Cancel keeps the point list but empties an output path behind the edit's back.
    QTest::newRow("point list") << "pointListBrowse"
                                << "pointListEdit"
                                << "earthJobButton" << Shown("info", "Earth data ok！");
    QTest::newRow("package") << "packageBrowse"
                             << "packageEdit"
                             << "packageJobButton" << kMissingFile;
    QTest::newRow("earth") << "earthBrowse"
                           << "earthEdit"
                           << "earthJobButton" << kMissingFile;
}

void MainDialogTest::cancelledBrowse() {
    QFETCH(QString, button);
    QFETCH(QString, edit);
    QFETCH(QString, jobButton);
    QFETCH(QString, expected);

    DialogRig rig;
    WriteFile(rig.folder / "points.txt", TenLinesOf32Bytes());
    rig.Browse("pointListBrowse", rig.folder / "points.txt");
    rig.Browse("packageBrowse", rig.folder / "out.bin");
    rig.Browse("earthBrowse", rig.folder / "earth.txt");
    // Kept before the second, cancelled Browse so that the edit can be compared with itself.
    const QString shownBefore = rig.Text(edit.toLatin1().constData());

    rig.Browse(button.toLatin1().constData(), std::nullopt);
    rig.Click(jobButton.toLatin1().constData());
    rig.Click("startButton");

    // In the package row the edit still shows out.bin while Start reports a missing file; in the
    // point list row the edit looks just as unchanged and the job runs. The message alone tells
    // the two cases apart.
    QCOMPARE(rig.Text(edit.toLatin1().constData()), shownBefore);
    QCOMPARE(rig.presenter.shown, QStringList{expected});
}

void MainDialogTest::earthJobRunsThroughTheDialog() {
    DialogRig rig;
    const auto points = rig.folder / "points.txt";
    const auto earth = rig.folder / "earth.txt";
    WriteFile(points, TenLinesOf32Bytes());
    rig.Browse("pointListBrowse", points);
    rig.Browse("earthBrowse", earth);
    rig.Click("earthJobButton");

    rig.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.dialog.get()));
    PaintedTexts statusPaints;
    // Installed once the window is exposed, so that the label's paints during the job are caught.
    rig.Find<QLabel>("statusLine").installEventFilter(&statusPaints);
    QStringList paintedBeforeMessage;
    // Copies the list at the moment the message comes up. Paints that happen later, when the job
    // is over, cannot satisfy the check below.
    rig.presenter.whilePresented = [&] { paintedBeforeMessage = statusPaints.texts; };
    // The bar signals only changes of its value, so a position repeated by the job leaves no entry
    // here.
    QSignalSpy positions(&rig.Find<QProgressBar>("progressBar"), &QProgressBar::valueChanged);
    rig.Click("startButton");

    QCOMPARE(rig.presenter.shown, QStringList{Shown("info", "Earth data ok！")});
    QCOMPARE(rig.Text("statusLine"), "data ok!，fileName:" + ToQString(earth));
    QList<int> seen;
    for (const QList<QVariant>& change : positions) {
        seen.append(change.at(0).toInt());
    }
    // The bar shows the last step before the message; steps that come faster than a screen
    // shows them are passed over.
    QVERIFY(!seen.isEmpty());
    // The last step reported is 90: the bar is not pushed on to 100 when the Earth job ends.
    QCOMPARE(seen.back(), 90);
    // Steps may be missing, but the bar must not move backwards.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    // The final status was on screen while the job still held the user-interface thread.
    QVERIFY(paintedBeforeMessage.contains(rig.Text("statusLine")));
    const std::string written = ReadFile(earth);
    // Only the first line is compared, its line feed included. The point
    // 01,113.12345,22.54321,3,60,1,90 becomes its number, longitude, speed, direction and angle
    // joined by hyphens, then latitude and type in brackets. If the file had no line feed, npos +
    // 1 would wrap to 0 and the empty text would fail the comparison.
    QCOMPARE(written.substr(0, written.find('\n') + 1),
             std::string("01-113.12345-60-1-90(22.54321,3)\r\n"));
}

void MainDialogTest::packagingRunsThroughTheDialog() {
    DialogRig rig;
    const auto points = rig.folder / "points.txt";
    const auto package = rig.folder / "GpsData.bin";
    WriteFile(points, "IDX\n1,113.0,23.0,1,60,1,0\n2,113.0,22.0,1,60,1,0\n");
    rig.Browse("pointListBrowse", points);
    rig.Browse("packageBrowse", package);
    rig.Click("packageJobButton");

    // A second run in the same dialog must work on a freshly opened cursor.
    for (int run = 1; run <= 2; ++run) {
        rig.Click("startButton");
        // The presenter keeps its messages from run to run, so after the second run the same
        // message must be there twice.
        QCOMPARE(rig.presenter.shown, QStringList(run, Shown("info", "data switch ok！")));
        QCOMPARE(rig.Text("statusLine"), QString("Delete for data......"));
        QCOMPARE(rig.Find<QProgressBar>("progressBar").value(), 100);
        QVERIFY(std::filesystem::exists(package));
        QVERIFY(std::filesystem::exists(tarvelin::CompanionPath(package)));
    }
    tarvelin::staging::TableCursor rows;
    rows.Open(*rig.database, tarvelin::staging::kSelectAll);
    // A cursor at BOF straight after opening has no row to stand on: both runs must have cleared
    // their points from the staging table.
    QVERIFY(rows.BOF());
}

// The dialog's jobs take the command line's step that refuses a package where points are read,
// and say so when a list gives no point; its outputs need no --force, as its Save dialogs ask.
void MainDialogTest::jobsRefuseAPackageAsPointsAndSayWhenNoPointWasRead() {
    DialogRig rig;
    const auto points = rig.folder / "points.txt";
    const auto package = rig.folder / "GpsData.bin";
    const auto earth = rig.folder / "earth.txt";
    WriteFile(points, "1,113.0,23.0,1,60,1,0\n");
    // The Earth path already holds other text, so the first Earth run also proves that the file is
    // replaced.
    WriteFile(earth, "a point list, not an Earth file\n");
    rig.Browse("pointListBrowse", points);
    rig.Browse("packageBrowse", package);
    rig.Browse("earthBrowse", earth);
    // Packaging comes first because the real package it writes is the wrong input tried further
    // down.
    rig.Click("packageJobButton");
    rig.Click("startButton");
    rig.Click("earthJobButton");
    rig.Click("startButton");
    QCOMPARE(rig.presenter.shown,
             (QStringList{Shown("info", "data switch ok！"), Shown("info", "Earth data ok！")}));

    // Emptied so that the next comparison sees only what follows. The Earth job stays chosen, and
    // only the point list changes from here on.
    rig.presenter.shown.clear();
    rig.Browse("pointListBrowse", package);
    rig.Click("startButton");
    QCOMPARE(rig.presenter.shown,
             QStringList{Shown("tarvelin", "\"" + ToQString(package) +
                                               "\" is a data package, not a point list")});
    // The refused start left the Earth file as the run before had written it.
    QCOMPARE(ReadFile(earth), std::string("1-113.0-60-1-0(23.0,1)\r\n"));

    rig.presenter.shown.clear();
    // With CR alone the whole text is one line, the header, so its point is not read.
    WriteFile(points, "IDX,LON,LAT\r1,113.0,23.0,1,60,1,0\r");
    rig.Browse("pointListBrowse", points);
    rig.Click("startButton");
    // Unlike the refusal above this is only a remark: the job goes on and still reports its end.
    QCOMPARE(rig.presenter.shown,
             (QStringList{Shown("tarvelin", "No point was read from \"" + ToQString(points) +
                                                "\": it is empty or holds header lines only (a "
                                                "line ends at LF: CR alone ends none)"),
                          Shown("info", "Earth data ok！")}));
    // The job that read no point did write its output, now empty, over the line of the earlier
    // run.
    QCOMPARE(ReadFile(earth), std::string());
}

// The same bytes as import, then package, on the command line; the layers and the count read
// stay on the status line.
void MainDialogTest::gisFilePackagesAsImportThenPackage() {
    DialogRig rig;
    const auto gpx = rig.folder / "phone.gpx";
    WriteFile(gpx, tarvelin::test::kPhoneGpx);
    // A folder of its own keeps the dialog's package and companion file apart from those of the
    // command line, which are compared with them below.
    std::filesystem::create_directory(rig.folder / "dialog");
    const auto package = rig.folder / "dialog" / "dog.bin";
    rig.Browse("pointListBrowse", gpx);
    rig.Browse("packageBrowse", package);
    rig.Click("packageJobButton");
    rig.Click("startButton");
    QCOMPARE(rig.presenter.shown, QStringList{Shown("info", "data switch ok！")});
    // After a text list the status line ends on "Delete for data......"; for a GIS file the
    // summary of what was read has to remain instead.
    QCOMPARE(rig.Text("statusLine"),
             QString(R"(4 points from layers "waypoints" (2), "track_points" (2))"));

    const auto cli = rig.folder / "cli";
    std::filesystem::create_directory(cli);
    using tarvelin::test::RunCli;
    // The order matters: import writes the point list that package reads, and init-db puts the
    // database into the folder given to that last run.
    QCOMPARE(RunCli({"import", gpx, cli / "points.txt"}).exitStatus, 0);
    QCOMPARE(RunCli({"init-db", cli / "GpsData.mdb"}).exitStatus, 0);
    QCOMPARE(RunCli({"package", cli / "points.txt", cli / "dog.bin", "-q"}, cli).exitStatus, 0);
    QVERIFY(ReadFile(package) == ReadFile(cli / "dog.bin"));
    QVERIFY(ReadFile(tarvelin::CompanionPath(package)) == ReadFile(cli / "GpsData16Bit.bin"));

    // A GIS file that cannot be read, or that the reader crashes on, is an error message
    // naming it, and the package stays.
    const auto broken = rig.folder / "broken.geojson";
    // The JSON breaks off inside the array of features.
    WriteFile(broken, R"({"type": "FeatureCollection", "features": [)");
    const auto crash = rig.folder / "crash.kml";
    WriteFile(crash, tarvelin::test::KmlOf(tarvelin::test::kTrackWithoutWhenPlacemark));
    // An empty expected text leaves only the caption to be matched, as the wording for the broken
    // file is not fixed here; its path is looked for separately. For the crash the whole text is
    // known.
    for (const auto& [source, says] :
         {std::pair{broken, QString()},
          std::pair{crash, "the GIS reader stopped on \"" + ToQString(crash) +
                               "\" (signal 11 in the LIBKML driver)"}}) {
        rig.Browse("pointListBrowse", source);
        rig.presenter.shown.clear();
        rig.Click("startButton");
        QCOMPARE(rig.presenter.shown.size(), 1);
        // A crash in the reader must come back as a message like any other failure, with the
        // dialog still able to take the next click.
        QVERIFY(rig.presenter.shown.front().startsWith(Shown("tarvelin", says)));
        QVERIFY(rig.presenter.shown.front().contains(ToQString(source)));
        QVERIFY(!rig.presenter.shown.front().contains("data switch ok"));
        // The package from the good run is still byte for byte the command line's, so the failed
        // runs have not touched it.
        QVERIFY(ReadFile(package) == ReadFile(cli / "dog.bin"));
    }
}

// An .osm.pbf chosen with Browse is read for its cameras, as --osm-cameras reads it.
void MainDialogTest::osmExtractIsReadForItsCameras() {
    DialogRig rig;
    const auto xml = rig.folder / "cameras.osm";
    // Of the two nodes only the first is a speed camera; the café is there to be left out.
    WriteFile(xml, R"(<osm version="0.6"><node id="7" lat="22.54321" lon="113.12345">)"
                   R"(<tag k="highway" v="speed_camera"/><tag k="maxspeed" v="60"/>)"
                   R"(<tag k="direction" v="E"/></node><node id="8" lat="1" lon="1">)"
                   R"(<tag k="amenity" v="cafe"/></node></osm>)");
    const auto pbf = rig.folder / "cameras.osm.pbf";
    // The extract is turned into PBF by a separate tool, so a failure of that tool stops the test
    // before the dialog is involved.
    QCOMPARE(tarvelin::test::RunProcess({TARVELIN_OSM_TO_PBF, xml, pbf}).exitStatus, 0);
    const auto earth = rig.folder / "earth.txt";
    rig.Browse("pointListBrowse", pbf);
    rig.Browse("earthBrowse", earth);
    rig.Click("earthJobButton");
    rig.Click("startButton");
    QCOMPARE(rig.presenter.shown, QStringList{Shown("info", "Earth data ok！")});
    // One line only, for the camera. It is numbered 1 whatever its node id of 7, and the direction
    // "E" has become the angle 90.
    QCOMPARE(ReadFile(earth), std::string("1-113.12345-60-1-90(22.54321,1)\r\n"));
}

void MainDialogTest::switchingJobsKeepsThePaths() {
    DialogRig rig;
    const auto points = rig.folder / "points.txt";
    WriteFile(points, TenLinesOf32Bytes());
    rig.Browse("pointListBrowse", points);
    rig.Browse("packageBrowse", rig.folder / "GpsData.bin");
    rig.Browse("earthBrowse", rig.folder / "earth.txt");
    QCOMPARE(rig.Text("modeBox"), QString("Please select method！"));

    // Each job button writes its own text into the mode box, which is how the chosen job can be
    // read back.
    rig.Click("packageJobButton");
    QCOMPARE(rig.Text("modeBox"), QString("data package！"));
    rig.Click("earthJobButton");
    QCOMPARE(rig.Text("modeBox"), QString(" Earth File！"));
    rig.Click("startButton");
    // The package path was set all along, yet an Earth run must write nothing there.
    QVERIFY(!std::filesystem::exists(rig.folder / "GpsData.bin"));
    // No Browse comes in between: the paths chosen before both switches must still serve.
    rig.Click("packageJobButton");
    rig.Click("startButton");

    QCOMPARE(rig.presenter.shown,
             (QStringList{Shown("info", "Earth data ok！"), Shown("info", "data switch ok！")}));
    QVERIFY(std::filesystem::exists(rig.folder / "earth.txt"));
    QVERIFY(std::filesystem::exists(rig.folder / "GpsData.bin"));
}

void MainDialogTest::keysEndTheDialog_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");

    // Return ends the dialog as accepted from each of the four edits, the mode box included, and
    // not only from a button.
    for (const char* edit : {"pointListEdit", "packageEdit", "earthEdit", "modeBox"}) {
        QTest::newRow(edit) << edit << int(Qt::Key_Return) << int(QDialog::Accepted);
    }
    QTest::newRow("keypad enter") << "earthEdit" << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("escape") << "pointListEdit" << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void MainDialogTest::keysEndTheDialog() {
    QFETCH(QString, widget);
    QFETCH(int, key);
    QFETCH(int, result);

    DialogRig rig;
    rig.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(rig.dialog.get()));
    auto& edit = rig.Find<QLineEdit>(widget.toLatin1().constData());
    edit.setFocus();
    // The key goes to the edit, not to the dialog, so the edit has to let it through for the
    // dialog to end.
    QTest::keyClick(&edit, static_cast<Qt::Key>(key));

    QVERIFY(!rig.dialog->isVisible());
    QCOMPARE(rig.dialog->result(), result);
    // Ending the dialog by key must not start a job, which would have reported the missing choice.
    QVERIFY(rig.presenter.shown.isEmpty());
}

void MainDialogTest::pathEditsShowOnlyWhatBrowseChose_data() {
    QTest::addColumn<QString>("path");  // its Browse button and edit
    QTest::addColumn<bool>("browsed");

    for (const char* path : {"pointList", "package", "earth"}) {
        QTest::newRow(qPrintable(QString(path) + ", empty")) << path << false;
        QTest::newRow(qPrintable(QString(path) + ", browsed")) << path << true;
    }
}

// Typing, deleting and pasting change none of the three edits: what they show is what Browse
// chose, the path the jobs use, and a typed path can never look chosen.
void MainDialogTest::pathEditsShowOnlyWhatBrowseChose() {
    QFETCH(QString, path);
    QFETCH(bool, browsed);

    DialogRig rig;
    rig.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(rig.dialog.get()));
    const QString editName = path + "Edit";
    auto& edit = rig.Find<QLineEdit>(editName.toLatin1().constData());
    const auto chosen = rig.folder / "chosen.txt";
    if (browsed) {
        rig.Browse((path + "Browse").toLatin1().constData(), chosen);
    }
    // What the edit must show from here to the end of the test, whatever keys it gets.
    const QString shown = browsed ? ToQString(chosen) : QString();
    QCOMPARE(edit.text(), shown);

    edit.setFocus();
    // The typed and the pasted path both differ from chosen.txt, so either of them leaking into
    // the edit would show.
    QTest::keyClicks(&edit, ToQString(rig.folder / "typed.txt"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // Ctrl+A and Delete would empty an ordinary edit in two strokes, where Backspace takes away
    // one character.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Delete);
    // The clipboard must be filled before Ctrl+V, or there would be nothing to refuse.
    QApplication::clipboard()->setText(ToQString(rig.folder / "pasted.txt"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit.text(), shown);
    // The edits are read-only rather than disabled: they still take the focus and the keys that
    // end the dialog.
    QVERIFY(edit.isReadOnly());
    QVERIFY(rig.presenter.shown.isEmpty());
}

void MainDialogTest::modeBoxTakesOnlyDigits() {
    DialogRig rig;
    auto& modeBox = rig.Find<QLineEdit>("modeBox");
    // Puts the text cursor behind the prompt without selecting anything; typing would otherwise
    // replace a selection or land inside the prompt.
    modeBox.end(false);
    QTest::keyClicks(&modeBox, "a1 b-2.");
    // Of the seven characters typed only 1 and 2 get in. The prompt itself has no digits, so the
    // restriction applies to typing and not to the text the dialog sets.
    QCOMPARE(modeBox.text(), QString("Please select method！12"));
    QTest::keyClick(&modeBox, Qt::Key_Backspace);
    QCOMPARE(modeBox.text(), QString("Please select method！1"));
    // The alignment also carries a vertical flag, which the mask takes out of the comparison.
    QCOMPARE(modeBox.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

void MainDialogTest::aboutBoxOpensWithF1() {
    DialogRig rig;
    QStringList menu;
    // Under the policy checked below Qt builds the context menu from the dialog's own actions, so
    // this list is the menu, in order.
    for (const QAction* action : rig.dialog->actions()) {
        menu.append(action->text());
    }
    QCOMPARE(menu, (QStringList{"关于 Tarvelin(&A)...", "Map"}));
    QCOMPARE(rig.dialog->contextMenuPolicy(), Qt::ActionsContextMenu);

    rig.dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(rig.dialog.get()));
    bool aboutShown = false;
    QString version;
    // The About box is modal and holds up the key press below until it closes, so the step that
    // reads and closes it has to be queued first.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<tarvelin::ui::CAboutDlg*>(QApplication::activeModalWidget());
        aboutShown = about != nullptr;
        if (about) {
            // Read before accept, while the box is sure to exist.
            version = about->findChild<QLabel*>("versionLabel")->text();
            about->accept();
        }
    });
    QTest::keyClick(rig.dialog.get(), Qt::Key_F1);
    QVERIFY(aboutShown);
    QCOMPARE(version, QString("Tarvelin，%1 版").arg(tarvelin::kVersion));
    // Closing the About box must not take the main dialog with it.
    QVERIFY(rig.dialog->isVisible());
}

void MainDialogTest::windowIconComesInEverySize() {
    DialogRig rig;
    // The comparison covers the order too, smallest first, and an extra size would fail it.
    QCOMPARE(rig.dialog->windowIcon().availableSizes(),
             (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
}

void MainDialogTest::cursorFailureIsReportedAndInitGoesOn() {
    tarvelin::test::TempDir folder;
    const auto file = folder / "GpsData.mdb";
    WriteFile(file, "");  // an SQLite database without DemoTable
    tarvelin::staging::StagingDatabase database(file);
    tarvelin::test::RecordingPresenter presenter;
    tarvelin::test::ScriptedChooser chooser;
    // Building the dialog is all that is needed: the failed cursor must already have been reported
    // when the constructor returns. The pieces are put together here because the usual rig brings
    // a database with its tables.
    tarvelin::ui::CTarvelinDlg dialog(database, chooser, presenter);

    QCOMPARE(presenter.shown, QStringList{Shown("tarvelin", "no such table: DemoTable")});
    // The prompt in the mode box shows that initialisation carried on after the message.
    QCOMPARE(dialog.findChild<QLineEdit*>("modeBox")->text(), QString("Please select method！"));
}

void MainDialogTest::closeDuringAJobWaitsForItsEnd() {
    DialogRig rig;
    ChooseEarthJobInShownDialog(rig);

    bool visibleAfterClose = false;
    // The hook runs with the job's message up, before the click on Start has returned. Closing
    // then must be put off, not refused: still visible right after close(), gone once the click
    // returns.
    rig.presenter.whilePresented = [&] {
        rig.dialog->close();
        visibleAfterClose = rig.dialog->isVisible();
    };
    rig.Click("startButton");

    QVERIFY(visibleAfterClose);
    QVERIFY(!rig.dialog->isVisible());
    // A close that was put off ends with the same result as Escape.
    QCOMPARE(rig.dialog->result(), int(QDialog::Rejected));
    QCOMPARE(rig.presenter.shown, QStringList{Shown("info", "Earth data ok！")});
}

void MainDialogTest::closeBoxDuringAJobEndsTheDialogAfterItsMessage() {
    DialogRig rig;
    // Real message boxes: a modal box drops close requests meant for the window it blocks.
    tarvelin::ui::BoxMessagePresenter boxes;
    // Replaces the rig's dialog with one on the real boxes; messages therefore no longer reach the
    // rig's recording presenter and are collected from the screen below.
    rig.dialog = std::make_unique<tarvelin::ui::CTarvelinDlg>(*rig.database, rig.chooser, boxes);
    ChooseEarthJobInShownDialog(rig);

    // The window manager's request goes through Qt's window-system queue, as the close box's
    // does.
    DuringTheJob([&] { QWindowSystemInterface::handleCloseEvent(rig.dialog->windowHandle()); });
    QStringList messages;
    bool visibleWithMessage = false;
    QTimer answer;
    // When the box appears depends on the job, so the timer looks every 10 milliseconds and does
    // nothing until there is one. Whether the dialog is visible has to be noted before the box is
    // accepted, since the dialog may close right after.
    connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages.append(box->text());
            visibleWithMessage = rig.dialog->isVisible();
            box->accept();
        }
    });
    answer.start(10);
    rig.Click("startButton");

    // Exactly one message: the close request must neither swallow it nor add another.
    QCOMPARE(messages, QStringList{"Earth data ok！"});
    QVERIFY(visibleWithMessage);
    QVERIFY(!rig.dialog->isVisible());
    QCOMPARE(rig.dialog->result(), int(QDialog::Rejected));
    // The job ran to its end and wrote its file although closing had been asked for.
    QVERIFY(std::filesystem::exists(rig.folder / "earth.txt"));
}

void MainDialogTest::inputDuringAJobIsDiscarded_data() {
    QTest::addColumn<int>("key");  // none: a click on "Cloce"

    QTest::newRow("escape") << int(Qt::Key_Escape);
    QTest::newRow("enter") << int(Qt::Key_Return);
    // Key 0 marks the row that clicks with the mouse.
    QTest::newRow("click on Cloce") << 0;
}

void MainDialogTest::inputDuringAJobIsDiscarded() {
    QFETCH(int, key);

    DialogRig rig;
    ChooseEarthJobInShownDialog(rig);
    // The native window exists only once the dialog has been shown, which the helper above has
    // done.
    QWindow* window = rig.dialog->windowHandle();
    DuringTheJob([&] {
        if (key != 0) {
            // Press and release go through the window-system queue as real input does.
            // QTest::keyClick would deliver the key straight to the widget, past the place where
            // waiting input is held.
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QWindowSystemInterface::handleKeyEvent(window, type, key, Qt::NoModifier);
            }
            return;
        }
        const auto& button = rig.Find<QPushButton>("closeButton");
        // The queue wants a position in window coordinates as well as on the screen, so the
        // button's centre is first mapped to the dialog.
        const QPointF point = button.mapTo(rig.dialog.get(), button.rect().center());
        // The first button argument is what is held down after the event and the second what
        // changed: left and left for the press, none and left for the release.
        QWindowSystemInterface::handleMouseEvent(window, point, window->mapToGlobal(point),
                                                 Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent(window, point, window->mapToGlobal(point),
                                                 Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease);
    });
    QStringList windowsOpened;
    QTimer closer;
    // Input that got through could open a modal window and leave the click on Start hanging. The
    // timer closes any such window and keeps its class name, so that a failure tells what was
    // opened.
    connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            windowsOpened.append(QString::fromLatin1(modal->metaObject()->className()));
            modal->close();
        }
    });
    closer.start(10);
    rig.Click("startButton");
    QCoreApplication::processEvents();  // whatever input was only held back arrives now

    QVERIFY(rig.dialog->isVisible());
    QCOMPARE(windowsOpened, QStringList());
    // The discarded input did not disturb the job, which ended with its usual message.
    QCOMPARE(rig.presenter.shown, QStringList{Shown("info", "Earth data ok！")});
}

void MainDialogTest::busyCursorShowsOnlyWhileAJobWorks() {
    DialogRig rig;
    ChooseEarthJobInShownDialog(rig);
    QList<int> shapes;  // in the job's first paint pass, then with each message
    // This fires once, so the second start adds no shape of its own, only the one seen with its
    // message.
    DuringTheJob([&] { shapes.append(OverrideCursorShape()); });
    rig.presenter.whilePresented = [&] { shapes.append(OverrideCursorShape()); };
    rig.Click("startButton");
    // The path stays chosen while its file is gone, which makes the second start fail.
    std::filesystem::remove(rig.folder / "points.txt");
    rig.Click("startButton");  // fails at once with a message

    // The wait cursor while the first job works, then an arrow with its message and an arrow with
    // the second one's error: a message must not be shown under the wait cursor.
    QCOMPARE(shapes, (QList<int>{Qt::WaitCursor, Qt::ArrowCursor, Qt::ArrowCursor}));
    QCOMPARE(rig.presenter.shown.size(), 2);
    // Qt stacks override cursors, so none left means that each one set was taken back, after the
    // failed start too.
    QCOMPARE(OverrideCursorShape(), -1);
}

void MainDialogTest::longStatusIsShortenedWithTheWholeTextInItsTooltip() {
    DialogRig rig;
    // 120 letters make the path too long for the status line while staying below the 255 bytes
    // that common file systems allow for one name.
    const auto folder = rig.folder / std::string(120, 'f');
    std::filesystem::create_directory(folder);
    WriteFile(folder / "points.txt", TenLinesOf32Bytes());
    rig.Browse("pointListBrowse", folder / "points.txt");
    rig.Browse("earthBrowse", folder / "earth.txt");
    rig.Click("earthJobButton");
    rig.Click("startButton");

    const QString whole = "data ok!，fileName:" + ToQString(folder / "earth.txt");
    const auto& status = rig.Find<tarvelin::ui::MiddleElidedLabel>("statusLine");
    // text() must go on giving the whole text, as other code reads the status through it; only
    // ShownText() is shortened.
    QCOMPARE(status.text(), whole);
    QCOMPARE(status.toolTip(), whole);
    const QString shown = status.ShownText();
    // The cut falls in the middle, marked by one ellipsis character (U+2026), so the start of the
    // status and the file's name both stay readable.
    QVERIFY2(shown.startsWith("data ok!") && shown.endsWith("/earth.txt") &&
                 shown.contains(QChar(0x2026)),
             qPrintable(shown));
}

QTEST_MAIN(MainDialogTest)
#include "main_dialog_test.moc"

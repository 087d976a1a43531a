/*
 * Opens real Qt file dialogs through the Browse buttons and checks their set-up, what they list,
 * the suffix a typed name gets and the folder they start in. A click on Browse returns only when
 * the file dialog has closed, so each test first queues a zero timer; it fires in the file
 * dialog's own event loop, finds the dialog as the active modal widget, works it and closes it.
 * The helpers find the list and the type box by the object names inside Qt's own dialog, which a
 * native one would not have.
 */
#include "ui/file_chooser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "staging/staging_database.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/dialog_rig.h"
#include "tests/ui/ui_doubles.h"
#include "ui/tarvelin_dialog.h"

using tarvelin::test::TempDir;
using tarvelin::test::ToQString;
using tarvelin::test::WriteFile;

namespace {

// Reads the rows below the view's root index, which are the ones left after the chosen type's
// filter. The sort makes the result independent of the view's order; it puts capitals first, so
// expected lists must too: GPSDATA, map.gpx, old.bin, points.TXT.
QStringList Listed(const QFileDialog& dialog) {
    const auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
        names.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
    }
    names.sort();
    return names;
}

// Reads the texts the user sees, which are shorter than the filters: "Bin file (*.bin) (*.bin)" is
// shown as "Bin file (*.bin)", its last bracket being the pattern.
QStringList ChoiceTexts(const QFileDialog& dialog) {
    const auto* choices = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QStringList texts;
    for (int i = 0; i < choices->count(); ++i) {
        texts.append(choices->itemText(i));
    }
    return texts;
}

// What the file dialog showed and how it was set up, seen while it was open.
struct Seen {
    // The defaults of shown, confirmsOverwrite and readOnly are the opposite of what the test
    // expects, so a file dialog that did not open cannot pass.
    bool shown = false;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QWidget* owner = nullptr;
    QString title;
    QStringList choices;
    bool confirmsOverwrite = false;
    bool readOnly = true;
    QList<QStringList> listedPerChoice;
};

// The dialog with real file dialogs, over a store in a fresh folder that afterwards holds only
// the files a test puts there.
struct RealFileDialogs {
    RealFileDialogs() {
        tarvelin::staging::StagingDatabase::Create(folder / "GpsData.mdb");
        database = std::make_unique<tarvelin::staging::StagingDatabase>(folder / "GpsData.mdb");
        dialog = std::make_unique<tarvelin::ui::CTarvelinDlg>(*database, chooser, presenter);
        // The store is open by now, and on POSIX systems an open file works on after its name is
        // removed. Left in place, the name would turn up in the "All files" listings.
        std::filesystem::remove(folder / "GpsData.mdb");
    }

    // Members are destroyed in reverse order: the dialog goes first, then the presenter, chooser
    // and database it was given, and the folder last.
    TempDir folder;
    std::unique_ptr<tarvelin::staging::StagingDatabase> database;
    tarvelin::ui::DialogFileChooser chooser;
    tarvelin::test::RecordingPresenter presenter;
    std::unique_ptr<tarvelin::ui::CTarvelinDlg> dialog;
};

}  // namespace

class FileChooserTest : public QObject {
    Q_OBJECT

  private slots:
    void browseOpensTheFileDialogItDescribes_data();
    void browseOpensTheFileDialogItDescribes();
    void typedNameGetsTheChosenTypesSuffix_data();
    void typedNameGetsTheChosenTypesSuffix();
    void dialogOpensWhereTheLastChoiceWasMade();
};

void FileChooserTest::browseOpensTheFileDialogItDescribes_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("owned");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QList<QStringList>>("listed");

    // "All files (*.*)" lists every name, those without a dot too.
    const QStringList all{"GPSDATA", "map.gpx", "old.bin", "points.TXT"};
    // One listing per type, in the order of the types. "*.txt" must find points.TXT whatever the
    // case, and the empty list says that none of the four files is an OpenStreetMap extract.
    QTest::newRow("point list") << "pointListBrowse" << true << true << "Open"
                                << QStringList{"Point lists (*.txt)",
                                               "GPS and GIS files (*.gpx *.kml *.kmz *.geojson "
                                               "*.json *.gpkg *.shp *.csv *.fgb)",
                                               "OpenStreetMap extracts (*.osm.pbf *.osm)",
                                               "All files (*.*)"}
                                << QList<QStringList>{{"points.TXT"}, {"map.gpx"}, {}, all};
    QTest::newRow("package") << "packageBrowse" << false << false << "Save DOG file"
                             << QStringList{"Bin file (*.bin)", "All files (*.*)"}
                             << QList<QStringList>{{"old.bin"}, all};
    QTest::newRow("earth") << "earthBrowse" << false << false << "save Eatrh file，Format：*.txt"
                           << QStringList{"txt file (*.txt)", "All files (*.*)"}
                           << QList<QStringList>{{"points.TXT"}, all};
}

void FileChooserTest::browseOpensTheFileDialogItDescribes() {
    QFETCH(QString, button);
    QFETCH(bool, opens);
    QFETCH(bool, owned);
    QFETCH(QString, title);
    QFETCH(QStringList, choices);
    QFETCH(QList<QStringList>, listed);

    RealFileDialogs rig;
    const TempDir& folder = rig.folder;
    for (const char* name : {"GPSDATA", "map.gpx", "old.bin", "points.TXT"}) {
        WriteFile(folder / name, "");
    }

    Seen seen;
    QTimer::singleShot(0, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Returning here leaves Seen at its defaults, so the missing dialog is reported by the
        // check after the click.
        if (files == nullptr) {
            return;
        }
        seen = {true,
                files->acceptMode(),
                files->parentWidget(),
                files->windowTitle(),
                ChoiceTexts(*files),
                !files->testOption(QFileDialog::DontConfirmOverwrite),
                files->testOption(QFileDialog::ReadOnly),
                {}};
        files->setDirectory(ToQString(folder.Path()));
        // The folder is read in the background: wait until the listing is the one expected.
        // One that never comes shows in the comparison of what was listed.
        for (int i = 0; i < files->nameFilters().size(); ++i) {
            files->selectNameFilter(files->nameFilters()[i]);
            // For a type beyond the expected ones value() gives an empty list instead of reading
            // out of range, and the comparison at the end reports the surplus.
            const QStringList expected = listed.value(i);
            static_cast<void>(QTest::qWaitFor([&] { return Listed(*files) == expected; }, 2000));
            seen.listedPerChoice.append(Listed(*files));
        }
        // Ends the file dialog's event loop; without it the click below would not return.
        files->reject();
    });
    rig.dialog->findChild<QPushButton*>(button)->click();

    QVERIFY(seen.shown);
    QCOMPARE(seen.mode, opens ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    QCOMPARE(seen.owner, owned ? rig.dialog.get() : nullptr);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.choices, choices);
    QVERIFY(seen.confirmsOverwrite);
    QVERIFY(!seen.readOnly);
    QCOMPARE(seen.listedPerChoice, listed);
    // A cancelled file dialog must not lead to a message.
    QVERIFY(rig.presenter.shown.isEmpty());
}

void FileChooserTest::typedNameGetsTheChosenTypesSuffix_data() {
    QTest::addColumn<QString>("path");            // its Browse button and edit
    QTest::addColumn<QList<int>>("typesChosen");  // in this order, by place in the list
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    const QList<int> keepFirst;  // the type the dialog opens with
    QTest::newRow("bin file") << "package" << keepFirst << "dog"
                              << "dog.bin";
    // Going to "All files" and back must bring the suffix back: 1 is "All files", 0 the type the
    // dialog opened with.
    QTest::newRow("bin file after all files") << "package" << QList<int>{1, 0} << "dog"
                                              << "dog.bin";
    // Under "All files" the name is taken as typed.
    QTest::newRow("package as all files") << "package" << QList<int>{1} << "dog"
                                          << "dog";
    // A name that already has a suffix keeps it, even one of another type.
    QTest::newRow("name with a suffix") << "package" << keepFirst << "dog.dat"
                                        << "dog.dat";
    QTest::newRow("txt file") << "earth" << keepFirst << "earth"
                              << "earth.txt";
    QTest::newRow("earth as all files") << "earth" << QList<int>{1} << "earth"
                                        << "earth";
    QTest::newRow("point list") << "pointList" << keepFirst << "points"
                                << "points.txt";
}

void FileChooserTest::typedNameGetsTheChosenTypesSuffix() {
    QFETCH(QString, path);
    QFETCH(QList<int>, typesChosen);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    RealFileDialogs rig;
    // An existing file of the name with its suffix: the overwrite question must be about it.
    WriteFile(rig.folder / expected.toStdString(), "kept");
    QStringList questions;
    QTimer::singleShot(0, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (files == nullptr) {
            return;
        }
        files->setDirectory(ToQString(rig.folder.Path()));
        auto* types = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (const int type : typesChosen) {
            // Each key moves the choice by one entry. Keys are used because QComboBox reports a
            // choice made by the user through a signal that setting the index from code does not
            // send.
            while (types->currentIndex() != type) {
                QTest::keyClick(types, types->currentIndex() < type ? Qt::Key_Down : Qt::Key_Up);
            }
        }
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
        // Has to be queued before accept: the overwrite question is modal and runs its own event
        // loop inside accept, and that loop fires this timer. When no question comes up the cast
        // gives null and nothing is done.
        QTimer::singleShot(0, [&] {
            if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                questions.append(question->text());
                question->button(QMessageBox::Yes)->click();
            }
        });
        // Called by name because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(files, "accept");  // as the Save or Open button does
    });
    rig.dialog->findChild<QPushButton*>(path + "Browse")->click();

    QCOMPARE(rig.dialog->findChild<QLineEdit*>(path + "Edit")->text(),
             ToQString(rig.folder / expected.toStdString()));
    // Only the Save dialogs ask about overwriting. For the point list the file written above
    // serves another end: an Open dialog takes only a name that exists.
    const bool saving = path != "pointList";
    QCOMPARE(questions.size(), saving ? 1 : 0);
    if (saving) {
        QVERIFY2(questions.constFirst().contains(expected), qPrintable(questions.constFirst()));
    }
}

// First in the folder the start named, then in that of the last file chosen, whichever Browse
// chose it.
void FileChooserTest::dialogOpensWhereTheLastChoiceWasMade() {
    RealFileDialogs rig;
    const TempDir start;
    const TempDir elsewhere;
    rig.chooser.StartIn(ToQString(start.Path()));
    QStringList openedIn;
    // Queues the reply to the next file dialog, so it must be called before the click that opens
    // it. The folder is captured by copy because the timer fires after this call has returned; no
    // folder means Cancel.
    const auto answer = [&](const std::optional<QString>& folder) {
        QTimer::singleShot(0, [&openedIn, folder] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (files == nullptr) {
                return;
            }
            // Noted before setDirectory changes it.
            openedIn.append(files->directory().absolutePath());
            if (!folder) {
                files->reject();
                return;
            }
            files->setDirectory(*folder);
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("dog.bin");
            QMetaObject::invokeMethod(files, "accept");
        });
    };
    // The first dialog must open in the start folder, and dog.bin is chosen in the other one. The
    // second, behind another button, must then open in that other folder; cancelling it leaves the
    // package path alone.
    answer(ToQString(elsewhere.Path()));
    rig.dialog->findChild<QPushButton*>("packageBrowse")->click();
    answer(std::nullopt);
    rig.dialog->findChild<QPushButton*>("pointListBrowse")->click();

    QCOMPARE(openedIn, (QStringList{ToQString(start.Path()), ToQString(elsewhere.Path())}));
    QCOMPARE(rig.dialog->findChild<QLineEdit*>("packageEdit")->text(),
             ToQString(elsewhere / "dog.bin"));
}

QTEST_MAIN(FileChooserTest)
#include "file_chooser_test.moc"

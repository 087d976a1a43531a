#include "ui/file_chooser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "staging/staging_database.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/dialog_rig.h"
#include "tests/ui/ui_doubles.h"
#include "ui/tarvelin_dialog.h"

using tarvelin::test::TempDir;
using tarvelin::test::ToQString;
using tarvelin::test::WriteFile;

namespace {

QStringList Listed(const QFileDialog& dialog) {
    const auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
        names.append(view->model()->index(row, 0, view->rootIndex()).data().toString());
    }
    names.sort();
    return names;
}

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
    bool shown = false;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QWidget* owner = nullptr;
    QString title;
    QStringList choices;
    QString suffix;
    bool confirmsOverwrite = false;
    bool readOnly = true;
    QList<QStringList> listedPerChoice;
};

}  // namespace

class FileChooserTest : public QObject {
    Q_OBJECT

  private slots:
    void browseOpensTheFileDialogItDescribes_data();
    void browseOpensTheFileDialogItDescribes();
};

void FileChooserTest::browseOpensTheFileDialogItDescribes_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("owned");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QList<QStringList>>("listed");

    // "*.*" matches every name there, those without a dot too.
    const QStringList all{"GPSDATA", "old.bin", "points.TXT"};
    QTest::newRow("point list") << "pointListBrowse" << true << true << "Open"
                                << QStringList{"gps data file(*.txt)"}
                                << QList<QStringList>{{"points.TXT"}};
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

    TempDir folder;
    for (const char* name : {"GPSDATA", "old.bin", "points.TXT"}) {
        WriteFile(folder / name, "");
    }
    tarvelin::staging::StagingDatabase::Create(folder / "GpsData.mdb");
    tarvelin::staging::StagingDatabase database(folder / "GpsData.mdb");
    tarvelin::ui::DialogFileChooser chooser;
    tarvelin::test::RecordingPresenter presenter;
    tarvelin::ui::CTarvelinDlg dialog(database, chooser, presenter);
    std::filesystem::remove(folder / "GpsData.mdb");  // leave only the names the filters judge

    Seen seen;
    QTimer::singleShot(0, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (files == nullptr) {
            return;
        }
        seen = {true,
                files->acceptMode(),
                files->parentWidget(),
                files->windowTitle(),
                ChoiceTexts(*files),
                files->defaultSuffix(),
                !files->testOption(QFileDialog::DontConfirmOverwrite),
                files->testOption(QFileDialog::ReadOnly),
                {}};
        files->setDirectory(ToQString(folder.Path()));
        // The folder is read in the background: wait until the listing is the one expected.
        for (int i = 0; i < files->nameFilters().size(); ++i) {
            files->selectNameFilter(files->nameFilters()[i]);
            const QStringList expected = listed.value(i);
            QTest::qWaitFor([&] { return Listed(*files) == expected; }, 2000);
            seen.listedPerChoice.append(Listed(*files));
        }
        files->reject();
    });
    dialog.findChild<QPushButton*>(button)->click();

    QVERIFY(seen.shown);
    QCOMPARE(seen.mode, opens ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    QCOMPARE(seen.owner, owned ? &dialog : nullptr);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.choices, choices);
    QCOMPARE(seen.suffix, QString(opens ? "file" : "gpsdatafile.txt"));
    QVERIFY(seen.confirmsOverwrite);
    QVERIFY(!seen.readOnly);
    QCOMPARE(seen.listedPerChoice, listed);
    QVERIFY(presenter.shown.isEmpty());
}

QTEST_MAIN(FileChooserTest)
#include "file_chooser_test.moc"

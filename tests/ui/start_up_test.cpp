/*
 * Tests how the program starts, in two ways: some tests run CTarvelinApp or SingleInstanceLock
 * inside the test process, others launch the built binary and judge its exit status and standard
 * error. The in-process tests change the process-wide environment and current folder through
 * scoped guards, which must stand before the call under test and put the old state back
 * afterwards. InitInstance blocks while its modal dialog is up, so a zero-delay timer is armed
 * first and acts from inside the dialog's event loop. Launched copies get an environment of their
 * own with a private runtime folder, which keeps their lock file apart from that of other copies.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "staging/staging_database.h"
#include "staging/table_cursor.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_doubles.h"
#include "ui/about_dialog.h"
#include "ui/single_instance_lock.h"
#include "ui/tarvelin_app.h"
#include "ui/tarvelin_dialog.h"

using tarvelin::test::RecordingPresenter;
using tarvelin::test::ScriptedChooser;
using tarvelin::test::Shown;
using tarvelin::test::TempDir;
using tarvelin::ui::CTarvelinApp;
using tarvelin::ui::LockError;
using tarvelin::ui::SingleInstanceLock;
using tarvelin::ui::WorkingFolder;

namespace {

// Sets an environment variable (none: unsets it) for one scope.
class ScopedEnv {
  public:
    // The old value is saved before the body changes it. qgetenv gives an empty array for an unset
    // variable as well as for an empty one, so wasSet_ is kept to tell the two apart. The name is
    // held as a bare pointer and must outlive the object, as the string literals passed here do.
    ScopedEnv(const char* name, const std::optional<std::string>& value)
        : name_(name), saved_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name)) {
        value ? qputenv(name, QByteArray::fromStdString(*value)) : qunsetenv(name);
    }
    // An unset variable is unset again rather than left empty, since the program may treat the two
    // differently.
    ~ScopedEnv() { wasSet_ ? qputenv(name_, saved_) : qunsetenv(name_); }

  private:
    const char* name_;
    QByteArray saved_;
    bool wasSet_;
};

// Moves the whole process to another folder for one scope, so that relative paths resolve there.
// Declare it after the TempDir it enters: locals are destroyed in reverse order, so the process
// leaves the folder before the TempDir object goes.
class ScopedCurrentPath {
  public:
    explicit ScopedCurrentPath(const std::filesystem::path& path)
        : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    // The folder saved at the start must still exist here, or the change back fails.
    ~ScopedCurrentPath() { std::filesystem::current_path(saved_); }

  private:
    std::filesystem::path saved_;
};

// For the effective user id 1000 this gives "tarvelin-1000". It must match the folder name
// SingleInstanceLock uses below TMPDIR, because the lock tests look for that folder or put
// something in its place.
std::string FallbackFolderName() { return "tarvelin-" + std::to_string(geteuid()); }

// True when process `pid` holds a flock on `file`, read from /proc/locks so that looking
// never takes the lock away from a copy that is just starting.
bool HoldsFlock(qint64 pid, const std::filesystem::path& file) {
    struct stat info {};
    // No lock file yet means no holder yet, which lets callers poll while a copy is still
    // starting.
    if (stat(file.c_str(), &info) != 0) {
        return false;
    }
    std::ifstream locks("/proc/locks");
    // The colon keeps a longer inode number from matching: a line whose sixth field is 08:01:5678
    // ends with ":5678" but not with ":678".
    const std::string inode = ":" + std::to_string(info.st_ino);
    for (std::string line; std::getline(locks, line);) {
        // The kernel pads its columns with runs of spaces; simplified() reduces them to one, so
        // that the field positions hold. In "1: FLOCK ADVISORY WRITE 1234 08:01:5678 0 EOF" the
        // process is field 4 and the file is field 5.
        const QStringList fields = QString::fromStdString(line).simplified().split(u' ');
        // The size is tested first because the later tests index up to field 5. A process still
        // waiting for a lock has "->" in field 1 and so does not count as a holder.
        if (fields.size() > 5 && fields[1] == "FLOCK" && fields[4].toLongLong() == pid &&
            fields[5].endsWith(QString::fromStdString(inode))) {
            return true;
        }
    }
    return false;
}

// Starts from the test process's own environment, so variables not replaced here, such as HOME,
// are inherited. The copy puts its lock file in `runtime`; copies meet at one lock when they are
// given the same folder, and not otherwise.
QProcessEnvironment OffscreenEnvironment(const TempDir& runtime) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path().string()));
    return environment;
}

// A copy of the program started offscreen in `folder` and run to its end.
struct Ended {
    // Stays false after a crash, a failed start or a time-out, so tests check it before they look
    // at the exit status.
    bool ended = false;
    int exitCode = -1;
    QString errors;
};
// Meant for starts that should end by themselves. A copy that stays in its dialog is killed after
// ten seconds and reported as not ended.
Ended RunToItsEnd(const QStringList& arguments, const QProcessEnvironment& environment,
                  const std::filesystem::path& folder) {
    QProcess copy;
    copy.setProcessEnvironment(environment);
    copy.setWorkingDirectory(QString::fromStdString(folder.string()));
    copy.start(QStringLiteral(TARVELIN_BINARY), arguments);
    Ended ended;
    // waitForFinished also returns false when the program could not be started, so start() needs
    // no check of its own. The exit status test sorts out copies ended by a signal, such as an
    // abort.
    ended.ended = copy.waitForFinished(10000) && copy.exitStatus() == QProcess::NormalExit;
    if (!ended.ended) {
        copy.kill();
        // Waits for the killed copy to go, so that what it wrote can be collected below and shown
        // in the failure message.
        copy.waitForFinished(10000);
    }
    ended.exitCode = copy.exitCode();
    ended.errors = QString::fromUtf8(copy.readAllStandardError());
    return ended;
}

// The folder named in the About box that the modal dialog opens, or an empty text when no
// dialog came up; closes the dialog.
QString FolderInAboutBoxOfTheDialog() {
    // qobject_cast gives null both for no modal widget and for a modal widget of another class, so
    // one check covers the two cases.
    auto* dialog = qobject_cast<tarvelin::ui::CTarvelinDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
        return {};
    }
    // The About box is built but not shown: its label already holds the text after construction,
    // and no second modal loop has to be ended. The label is found by its object name, which must
    // stay "folderLabel".
    const tarvelin::ui::CAboutDlg about(dialog);
    const QString text = about.findChild<QLabel*>("folderLabel")->text();
    // Closing the dialog ends its modal loop, which lets the InitInstance call that opened it
    // return.
    dialog->close();
    return text;
}

// Starts the program as the desktop menu does and lets `inDialog` work in its dialog: the folder
// named in its About box, or an empty text when no dialog came up.
using DialogSteps = std::function<void(tarvelin::ui::CTarvelinDlg&, ScriptedChooser&)>;
// The chooser lives just for this call, so a test has to script it or read it inside `inDialog`.
// An empty result is how callers recognise a refused start.
QString StartFromTheMenu(RecordingPresenter& presenter, const DialogSteps& inDialog = {}) {
    ScriptedChooser chooser;
    CTarvelinApp app(chooser, presenter, WorkingFolder::kDataFolder);
    QString aboutText;
    // Goes with this scope, so that it cannot fire later when no dialog ran the event loop.
    QTimer looker;
    looker.setSingleShot(true);
    // The lambda holds references to locals of this function. They are declared before the timer
    // and so outlive it.
    QObject::connect(&looker, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<tarvelin::ui::CTarvelinDlg*>(QApplication::activeModalWidget());
        if (dialog != nullptr && inDialog) {
            inDialog(*dialog, chooser);
        }
        // Comes after the test's own steps because it closes the dialog.
        aboutText = FolderInAboutBoxOfTheDialog();
    });
    looker.start(0);
    // Returns when the dialog has closed, or straight away when the start is refused; in the
    // second case the timer has not fired and the text is still empty.
    app.InitInstance();
    return aboutText;
}

// `environment` with neither a display nor a platform named.
QProcessEnvironment WithoutDisplay(QProcessEnvironment environment) {
    // OffscreenEnvironment names a platform, so that goes too. Qt can also choose a platform by
    // the session type, which is why the two display variables are not enough. The argument is a
    // copy, and the caller's environment stays as it was.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) {
        environment.remove(name);
    }
    return environment;
}

}  // namespace

// QTest runs the private slots in the order of their declaration. A slot whose name ends in _data
// is not a test itself: it fills the table for the slot of the same name, which then runs once for
// each row.
class StartUpTest : public QObject {
    Q_OBJECT

  private slots:
    void missingDatabaseShowsMessageAndNoDialog();
    void refusedStartOffscreenExplainsAndEnds_data();
    void refusedStartOffscreenExplainsAndEnds();
    void withoutADisplayTheWayOutIsSaid_data();
    void withoutADisplayTheWayOutIsSaid();
    void unknownArgumentIsRefused_data();
    void unknownArgumentIsRefused();
    void dataFolderIsMadeWithAStoreAndTheDialogComesUp_data();
    void dataFolderIsMadeWithAStoreAndTheDialogComesUp();
    void dataFolderKeepsItsStore();
    void dataFolderThatCannotBeMadeIsReported();
    void menuStartWorksInAFreshAccount();
    void menuStartMakesAPackageAndAnEarthFile();
    void dialogResultDecidesTheConnection_data();
    void dialogResultDecidesTheConnection();
    void lockAdmitsOneHolder();
    void lockFallsBackToAPrivateFolder();
    void lockRefusesUnsafePlaces_data();
    void lockRefusesUnsafePlaces();
    void secondCopySaysThatOneRuns();
};

void StartUpTest::missingDatabaseShowsMessageAndNoDialog() {
    TempDir folder;
    // Without a WorkingFolder argument the app looks for its store in the current folder, which is
    // empty here.
    ScopedCurrentPath inFolder(folder.Path());
    RecordingPresenter presenter;
    ScriptedChooser chooser;
    CTarvelinApp app(chooser, presenter);

    bool dialogShown = false;
    QTimer guard;
    guard.setSingleShot(true);
    // Closes a dialog that should not have come up, so that a mistake fails the test instead of
    // leaving it hanging in a modal loop.
    connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    guard.start(0);

    app.InitInstance();
    // Comparing the whole list also proves that there was no second message.
    QCOMPARE(presenter.shown,
             QStringList{Shown("tarvelin",
                               "文件丢失！，请把GpsData.mdb文件复制到当前路径下，否则无法运行！")});
    QVERIFY(!dialogShown);
    QVERIFY(app.Connection() == nullptr);
    // A refused start must not leave a new store behind, or the next start would find that one and
    // go on with it.
    QVERIFY(!std::filesystem::exists(folder / "GpsData.mdb"));
}

void StartUpTest::refusedStartOffscreenExplainsAndEnds_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("dataHomeIsAFile");
    QTest::addColumn<QString>("reason");  // {folder}: the folder it was started in

    // The temporary folder is not known while the table is built, so {folder} stands in the text
    // until the test replaces it.
    QTest::newRow("no store") << QStringList{} << false << "{folder}/GpsData.mdb";
    // Qt's own options are Qt's, not unknown ones.
    QTest::newRow("no store, platform named")
        << QStringList{"-platform", "offscreen"} << false << "{folder}/GpsData.mdb";
    QTest::newRow("data folder that cannot be made")
        << QStringList{"--data-folder"} << true
        << "Cannot make the data folder \"{folder}/file/tarvelin\"";
}

// Nobody sees a message box offscreen: the reason and the way out go to standard error, and
// the program ends at once with status 1 instead of waiting on the box.
void StartUpTest::refusedStartOffscreenExplainsAndEnds() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, dataHomeIsAFile);
    QFETCH(QString, reason);

    TempDir folder;
    TempDir runtime;
    QProcessEnvironment environment = OffscreenEnvironment(runtime);
    // A regular file where the data home should be makes the folder below it impossible to create.
    // Unlike a folder without write permission, this also holds for root.
    if (dataHomeIsAFile) {
        tarvelin::test::WriteFile(folder / "file", "");
        environment.insert("XDG_DATA_HOME", QString::fromStdString((folder / "file").string()));
    }
    const Ended copy = RunToItsEnd(arguments, environment, folder.Path());

    QVERIFY2(copy.ended, qPrintable(copy.errors));
    QCOMPARE(copy.exitCode, 1);
    // QFETCH makes a local copy, so replacing the placeholder in place leaves the table as it is.
    QVERIFY2(copy.errors.contains(reason.replace("{folder}", folder.Path().c_str())),
             qPrintable(copy.errors));
    // The two ways out, init-db and --data-folder, are asked for in the rows with a missing store;
    // the row that already uses --data-folder passes here without them.
    QVERIFY2(dataHomeIsAFile ||
                 (copy.errors.contains("init-db") && copy.errors.contains("--data-folder")),
             qPrintable(copy.errors));
}

// In the row with Qt's options, -x follows -title and is therefore its value. The same -x after
// --data-folder, which takes none, is refused in unknownArgumentIsRefused.
void StartUpTest::withoutADisplayTheWayOutIsSaid_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");

    QTest::newRow("no platform") << QStringList{}
                                 << "tarvelin: no display to show the dialog on (DISPLAY and "
                                    "WAYLAND_DISPLAY are unset): start it in a desktop session, "
                                    "under xvfb-run, or unseen with -platform offscreen\n";
    // None of Qt's options is refused for an unknown one, whatever its value looks like.
    QTest::newRow("Qt's options") << QStringList{"--data-folder",
                                                 "-style",
                                                 "Fusion",
                                                 "--reverse",
                                                 "-title",
                                                 "-x",
                                                 "-qmljsdebugger=port:1",
                                                 "--stylesheet",
                                                 "a.qss",
                                                 "-nograb",
                                                 "-geometry",
                                                 "10x10"}
                                  << "tarvelin: no display to show the dialog on (DISPLAY and "
                                     "WAYLAND_DISPLAY are unset): start it in a desktop session, "
                                     "under xvfb-run, or unseen with -platform offscreen\n";
    // Started, and refused for the missing store instead.
    QTest::newRow("platform named") << QStringList{"--platform", "offscreen"} << "GpsData.mdb";
}

// Qt itself would abort (status 134) with a report that speaks of reinstalling.
void StartUpTest::withoutADisplayTheWayOutIsSaid() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);

    TempDir folder;
    TempDir runtime;
    // The offscreen environment is still the base because it brings the private runtime folder;
    // its platform name is then taken out again.
    const Ended copy =
        RunToItsEnd(arguments, WithoutDisplay(OffscreenEnvironment(runtime)), folder.Path());

    QVERIFY2(copy.ended, qPrintable(copy.errors));
    QCOMPARE(copy.exitCode, 1);
    // An expected text that ends in a newline is the complete output and must match exactly, so
    // nothing of Qt's own may be added. "GpsData.mdb" has no newline and is looked for anywhere in
    // the output.
    QVERIFY2(said.endsWith('\n') ? copy.errors == said : copy.errors.contains(said),
             qPrintable(copy.errors));
}

void StartUpTest::unknownArgumentIsRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("refused");

    QTest::newRow("option") << QStringList{"--bogus"} << "--bogus";
    // "offscreen" passes as the value of -platform, and --data-folder is known, so -x is the first
    // argument left over.
    QTest::newRow("after Qt's options")
        << QStringList{"-platform", "offscreen", "--data-folder", "-x"} << "-x";
    QTest::newRow("argument") << QStringList{"points.txt"} << "points.txt";
}

// Refused before the store is looked for or a dialog comes up, and before a missing display.
void StartUpTest::unknownArgumentIsRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, refused);

    TempDir folder;
    TempDir runtime;
    // With a store in place, a copy that overlooked the argument would not be refused for a
    // missing one. With a platform named it would open its dialog and run into the time-out.
    tarvelin::staging::StagingDatabase::Create(folder / "GpsData.mdb");
    // The second environment shows the order of the checks: the same message must come although
    // there is no display either.
    for (const QProcessEnvironment& environment :
         {OffscreenEnvironment(runtime), WithoutDisplay(OffscreenEnvironment(runtime))}) {
        const Ended copy = RunToItsEnd(arguments, environment, folder.Path());

        QVERIFY2(copy.ended, qPrintable(copy.errors));
        // Status 2 stands for a wrong command line, apart from the 1 of a start that could not go
        // on.
        QCOMPARE(copy.exitCode, 2);
        QCOMPARE(copy.errors, "tarvelin: unknown option \"" + refused +
                                  "\"; tarvelin --help lists the options\n");
    }
}

void StartUpTest::dataFolderIsMadeWithAStoreAndTheDialogComesUp_data() {
    QTest::addColumn<QString>("dataHome");  // none: XDG_DATA_HOME unset
    QTest::addColumn<QString>("expected");  // below the home folder

    // The first column picks a case rather than giving a path: the test turns this text into
    // data/deeper below its temporary home. Neither data nor deeper exists, so the program has to
    // make the parents as well.
    QTest::newRow("XDG_DATA_HOME with missing parents") << "home/data/deeper"
                                                        << "data/deeper";
    QTest::newRow("XDG_DATA_HOME unset") << QString() << ".local/share";
    // The XDG base directory rules ask for absolute paths and have relative ones ignored, so the
    // result is the same as with the variable unset.
    QTest::newRow("XDG_DATA_HOME relative, so ignored") << "relative"
                                                        << ".local/share";
}

void StartUpTest::dataFolderIsMadeWithAStoreAndTheDialogComesUp() {
    QFETCH(QString, dataHome);
    QFETCH(QString, expected);

    TempDir home;
    TempDir elsewhere;
    ScopedCurrentPath startedIn(elsewhere.Path());
    ScopedEnv homeVariable("HOME", home.Path().string());
    // Stays without a value for the row with a null text, and ScopedEnv then unsets the variable.
    std::optional<std::string> dataHomeValue;
    if (dataHome == "relative") {
        dataHomeValue = "relative";
    } else if (!dataHome.isEmpty()) {
        dataHomeValue = (home / "data/deeper").string();
    }
    ScopedEnv dataHomeVariable("XDG_DATA_HOME", dataHomeValue);
    RecordingPresenter presenter;
    QString startFolder;
    // The start folder is copied out while the dialog is up, since the chooser is gone when the
    // call returns.
    const QString aboutText = StartFromTheMenu(
        presenter, [&](auto&, ScriptedChooser& chooser) { startFolder = chooser.startFolder; });

    const auto folder = home / expected.toStdString() / "tarvelin";
    // The file dialogs open where the user's files are, not in the hidden data folder.
    QCOMPARE(startFolder, QString::fromStdString(home.Path().string()));
    QCOMPARE(aboutText, "Data folder: " + QString::fromStdString(folder.string()));
    QVERIFY(presenter.shown.isEmpty());
    struct stat info {};
    // lstat does not follow a symbolic link, so the mode below is that of the entry itself.
    QCOMPARE(lstat(folder.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission and special bits. Exactly 0700 means
    // access for the owner alone.
    QCOMPARE(info.st_mode & 07777, 0700u);
    // A store as init-db makes it: the dialog's jobs can use it.
    tarvelin::staging::StagingDatabase store(folder / "GpsData.mdb");
    tarvelin::staging::TableCursor rows;
    rows.Open(store, tarvelin::staging::kSelectAll);
    QVERIFY(rows.BOF());
    // The process was started in this folder, so a store written to the current folder, or a data
    // home taken as relative, would show up here.
    QVERIFY(tarvelin::test::FolderListing(elsewhere.Path()).empty());
}

void StartUpTest::dataFolderKeepsItsStore() {
    TempDir home;
    ScopedCurrentPath startedIn(home.Path());
    ScopedEnv dataHome("XDG_DATA_HOME", home.Path().string());
    std::filesystem::create_directory(home / "tarvelin");
    const auto store = home / "tarvelin/GpsData.mdb";
    tarvelin::staging::StagingDatabase::Create(store);
    // The temporary database object is destroyed at the end of this statement, before the bytes
    // are read for the comparison.
    tarvelin::staging::StagingDatabase(store).Execute("INSERT INTO DemoTable (Id) VALUES ('kept')");
    const std::string before = tarvelin::test::ReadFile(store);
    RecordingPresenter presenter;

    QVERIFY(!StartFromTheMenu(presenter).isEmpty());
    // Compares bytes rather than rows, so even a store rewritten with the same content would be
    // noticed.
    QVERIFY(tarvelin::test::ReadFile(store) == before);
}

void StartUpTest::dataFolderThatCannotBeMadeIsReported() {
    TempDir home;
    ScopedCurrentPath startedIn(home.Path());
    tarvelin::test::WriteFile(home / "file", "");
    ScopedEnv dataHome("XDG_DATA_HOME", (home / "file").string());
    RecordingPresenter presenter;

    QVERIFY(StartFromTheMenu(presenter).isEmpty());
    const QString folder = QString::fromStdString((home / "file/tarvelin").string());
    // The ending is the system's text for the failed creation: "file" is a regular file, so
    // nothing can be made below it.
    QCOMPARE(presenter.shown, QStringList{Shown("tarvelin", "Cannot make the data folder \"" +
                                                                folder + "\": Not a directory")});
}

// The desktop entry's start, as a new user's first: nothing but a home folder.
void StartUpTest::menuStartWorksInAFreshAccount() {
    TempDir home;
    TempDir runtime;
    QProcessEnvironment environment = OffscreenEnvironment(runtime);
    environment.insert("HOME", QString::fromStdString(home.Path().string()));
    // The test may itself run with this variable set; without it the program falls back to
    // .local/share below HOME.
    environment.remove("XDG_DATA_HOME");
    QProcess copy;
    copy.setProcessEnvironment(environment);
    copy.setWorkingDirectory(QString::fromStdString(home.Path().string()));
    copy.start(QStringLiteral(TARVELIN_BINARY), {"--data-folder"});
    QVERIFY(copy.waitForStarted());

    const auto store = home / ".local/share/tarvelin/GpsData.mdb";
    // The program runs on its own, so the test polls for the store for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(store), 10000);
    // Still running with nothing on standard error means that the start was not refused.
    QCOMPARE(copy.state(), QProcess::Running);
    QCOMPARE(copy.readAllStandardError(), QByteArray());
    QVERIFY(!std::filesystem::exists(home / "GpsData.mdb"));
    copy.kill();
    QVERIFY(copy.waitForFinished(10000));
    // Opened after the copy has ended, so the two do not have the store open at the same time.
    tarvelin::staging::StagingDatabase opened(store);
}

// A new user's first jobs, on the store the menu start made.
void StartUpTest::menuStartMakesAPackageAndAnEarthFile() {
    TempDir home;
    ScopedCurrentPath startedIn(home.Path());
    ScopedEnv homeVariable("HOME", home.Path().string());
    ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
    const auto points = home / "points.txt";
    tarvelin::test::WriteFile(points, "IDX\n1,113.0,23.0,1,60,1,0\n2,113.0,22.0,1,60,1,0\n");
    RecordingPresenter presenter;

    const QString aboutText = StartFromTheMenu(
        presenter, [&](tarvelin::ui::CTarvelinDlg& dialog, ScriptedChooser& chooser) {
            const auto click = [&](const char* button) {
                dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            };
            // The answer is queued before the click because the chooser is asked while the click
            // is being handled.
            const auto browse = [&](const char* button, const std::filesystem::path& answer) {
                chooser.answers.emplace_back(QString::fromStdString(answer.string()));
                click(button);
            };
            browse("pointListBrowse", points);
            browse("packageBrowse", home / "dog.bin");
            click("packageJobButton");
            click("startButton");
            browse("earthBrowse", home / "earth.txt");
            click("earthJobButton");
            click("startButton");
        });

    QVERIFY(!aboutText.isEmpty());
    // The presenter answers each message at once, so the first job's message does not hold up the
    // clicks for the second.
    QCOMPARE(presenter.shown,
             (QStringList{Shown("info", "data switch ok！"), Shown("info", "Earth data ok！")}));
    QVERIFY(std::filesystem::file_size(home / "dog.bin") > 0);
    QVERIFY(std::filesystem::exists(home / "GpsData16Bit.bin"));
    // The row 1,113.0,23.0,1,60,1,0 becomes 1-113.0-60-1-0(23.0,1): the latitude moves into the
    // brackets at the end, and each line ends in a carriage return and a line feed.
    QCOMPARE(tarvelin::test::ReadFile(home / "earth.txt"),
             std::string("1-113.0-60-1-0(23.0,1)\r\n2-113.0-60-1-0(22.0,1)\r\n"));
    QVERIFY(!std::filesystem::exists(home / "GpsData.mdb"));
}

void StartUpTest::dialogResultDecidesTheConnection_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("keepsConnection");

    // The button drops the connection, while Esc and the close box leave it open after the dialog
    // has gone.
    QTest::newRow("Cloce") << "cloce" << false;
    QTest::newRow("Esc") << "escape" << true;
    QTest::newRow("close box") << "close" << true;
}

void StartUpTest::dialogResultDecidesTheConnection() {
    QFETCH(QString, end);
    QFETCH(bool, keepsConnection);

    TempDir folder;
    // The store has to exist before InitInstance, or a message would come up in place of the
    // dialog.
    tarvelin::staging::StagingDatabase::Create(folder / "GpsData.mdb");
    ScopedCurrentPath inFolder(folder.Path());
    RecordingPresenter presenter;
    ScriptedChooser chooser;
    CTarvelinApp app(chooser, presenter);

    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<tarvelin::ui::CTarvelinDlg*>(QApplication::activeModalWidget());
        dialogShown = dialog != nullptr;
        if (!dialog) {
            return;
        }
        if (end == "cloce") {
            dialog->findChild<QPushButton*>("closeButton")->click();
        } else if (end == "escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            dialog->close();
        }
    });
    app.InitInstance();

    QVERIFY(dialogShown);
    QVERIFY(presenter.shown.isEmpty());
    QVERIFY(chooser.startFolder.isEmpty());  // a start from a shell: the current folder
    QCOMPARE(app.Connection() != nullptr, keepsConnection);
    // The first half keeps the null connection of the "Cloce" row from being dereferenced.
    QVERIFY(!keepsConnection || app.Connection()->IsOpen());
}

void StartUpTest::lockAdmitsOneHolder() {
    TempDir runtime;
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.Path().string());

    // Held by pointer so that the lock can be given up in the middle of the test.
    auto first = std::make_unique<SingleInstanceLock>();
    QVERIFY(first->Acquire());
    SingleInstanceLock second;
    // Both locks live in one process and still exclude each other, because a flock belongs to the
    // open file and not to the process.
    QVERIFY(!second.Acquire());
    first.reset();  // the lock goes with its holder
    SingleInstanceLock third;
    // `second` still exists here, so this also shows that a failed attempt keeps nothing locked.
    QVERIFY(third.Acquire());
    QVERIFY(std::filesystem::exists(runtime / "tarvelin.lock"));
}

void StartUpTest::lockFallsBackToAPrivateFolder() {
    TempDir temp;
    // Without XDG_RUNTIME_DIR the lock goes into a folder of its own below TMPDIR, named for the
    // user.
    ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv tmpdir("TMPDIR", temp.Path().string());

    SingleInstanceLock lock;
    QVERIFY(lock.Acquire());
    const auto folder = temp / FallbackFolderName();
    struct stat info {};
    QCOMPARE(lstat(folder.c_str(), &info), 0);
    QCOMPARE(info.st_mode & 07777, 0700u);
    QVERIFY(std::filesystem::exists(folder / "tarvelin.lock"));
    SingleInstanceLock other;
    QVERIFY(!other.Acquire());
}

void StartUpTest::lockRefusesUnsafePlaces_data() {
    QTest::addColumn<QString>("place");

    QTest::newRow("fallback folder is a symbolic link") << "linked folder";
    QTest::newRow("fallback folder is a file") << "file";
    QTest::newRow("fallback folder of another user") << "foreign folder";
    QTest::newRow("lock file is a symbolic link") << "linked lock";
}

void StartUpTest::lockRefusesUnsafePlaces() {
    QFETCH(QString, place);

    TempDir temp;
    TempDir elsewhere;
    const auto folder = temp / FallbackFolderName();
    const auto target = elsewhere / "target";
    tarvelin::test::WriteFile(target, "keep");
    // Left without a value in the three fallback folder rows, which unsets XDG_RUNTIME_DIR and
    // sends the lock to the place prepared below TMPDIR.
    std::optional<std::string> runtime;
    if (place == "linked folder") {
        std::filesystem::create_directory_symlink(elsewhere.Path(), folder);
    } else if (place == "file") {
        tarvelin::test::WriteFile(folder, "");
    } else if (place == "foreign folder") {
        if (geteuid() != 0) {
            // QSKIP leaves the function for this row; the other rows still run.
            QSKIP("only root can make a folder that belongs to somebody else");
        }
        std::filesystem::create_directory(folder);
        QCOMPARE(chown(folder.c_str(), 65534, 65534), 0);
    } else {
        runtime = temp.Path().string();
        std::filesystem::create_symlink(target, temp / "tarvelin.lock");
    }
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime);
    ScopedEnv tmpdir("TMPDIR", temp.Path().string());

    SingleInstanceLock lock;
    QVERIFY_THROWS_EXCEPTION(LockError, lock.Acquire());
    // In the row with the linked lock file, a lock that followed the link would open this file;
    // its unchanged text shows that nothing was written through it.
    QCOMPARE(tarvelin::test::ReadFile(target), std::string("keep"));
}

void StartUpTest::secondCopySaysThatOneRuns() {
    TempDir folder;
    TempDir runtime;
    tarvelin::staging::StagingDatabase::Create(folder / "GpsData.mdb");
    const QProcessEnvironment environment = OffscreenEnvironment(runtime);
    const auto lockFile = runtime / "tarvelin.lock";
    auto start = [&](QProcess& copy) {
        copy.setProcessEnvironment(environment);
        copy.setWorkingDirectory(QString::fromStdString(folder.Path().string()));
        copy.start(QStringLiteral(TARVELIN_BINARY), {});
        return copy.waitForStarted();
    };

    QProcess first;
    QVERIFY(start(first));
    // The second copy may start once the first holds the lock. Without this wait either of them
    // could win.
    QTRY_VERIFY_WITH_TIMEOUT(HoldsFlock(first.processId(), lockFile), 10000);

    const Ended second = RunToItsEnd({}, environment, folder.Path());
    QVERIFY(second.ended);
    // Finding another copy is a normal outcome, so the status is 0 and the message alone tells of
    // it.
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.errors, QString("tarvelin: another copy is already running for this user (one "
                                    "runs at a time); use its window\n"));
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(HoldsFlock(first.processId(), lockFile));

    // A copy that dies without cleaning up leaves nothing that blocks the next one.
    first.kill();
    // The kernel drops a flock when the process holding it ends, so the next copy must wait for
    // that. The lock file itself may stay.
    QVERIFY(first.waitForFinished(10000));
    QProcess third;
    QVERIFY(start(third));
    QTRY_VERIFY_WITH_TIMEOUT(HoldsFlock(third.processId(), lockFile), 10000);
    third.kill();
    QVERIFY(third.waitForFinished(10000));
}

// Creates the QApplication that the in-process dialogs need before it runs the tests.
QTEST_MAIN(StartUpTest)
#include "start_up_test.moc"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "staging/staging_database.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_doubles.h"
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

namespace {

// Sets an environment variable (none: unsets it) for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::optional<std::string>& value)
        : name_(name), saved_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name)) {
        value ? qputenv(name, QByteArray::fromStdString(*value)) : qunsetenv(name);
    }
    ~ScopedEnv() { wasSet_ ? qputenv(name_, saved_) : qunsetenv(name_); }

  private:
    const char* name_;
    QByteArray saved_;
    bool wasSet_;
};

class ScopedCurrentPath {
  public:
    explicit ScopedCurrentPath(const std::filesystem::path& path)
        : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~ScopedCurrentPath() { std::filesystem::current_path(saved_); }

  private:
    std::filesystem::path saved_;
};

std::string FallbackFolderName() { return "tarvelin-" + std::to_string(geteuid()); }

// True when process `pid` holds a flock on `file`, read from /proc/locks so that looking
// never takes the lock away from a copy that is just starting.
bool HoldsFlock(qint64 pid, const std::filesystem::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        return false;
    }
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(info.st_ino);
    for (std::string line; std::getline(locks, line);) {
        const QStringList fields = QString::fromStdString(line).simplified().split(u' ');
        if (fields.size() > 5 && fields[1] == "FLOCK" && fields[4].toLongLong() == pid &&
            fields[5].endsWith(QString::fromStdString(inode))) {
            return true;
        }
    }
    return false;
}

}  // namespace

class StartUpTest : public QObject {
    Q_OBJECT

  private slots:
    void missingDatabaseShowsMessageAndNoDialog();
    void dialogResultDecidesTheConnection_data();
    void dialogResultDecidesTheConnection();
    void lockAdmitsOneHolder();
    void lockFallsBackToAPrivateFolder();
    void lockRefusesUnsafePlaces_data();
    void lockRefusesUnsafePlaces();
    void secondCopyEndsSilently();
};

void StartUpTest::missingDatabaseShowsMessageAndNoDialog() {
    TempDir folder;
    ScopedCurrentPath inFolder(folder.Path());
    RecordingPresenter presenter;
    ScriptedChooser chooser;
    CTarvelinApp app(chooser, presenter);

    bool dialogShown = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    guard.start(0);

    app.InitInstance();
    QCOMPARE(presenter.shown,
             QStringList{Shown("tarvelin",
                               "文件丢失！，请把GpsData.mdb文件复制到当前路径下，否则无法运行！")});
    QVERIFY(!dialogShown);
    QVERIFY(app.Connection() == nullptr);
    QVERIFY(!std::filesystem::exists(folder / "GpsData.mdb"));
}

void StartUpTest::dialogResultDecidesTheConnection_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("keepsConnection");

    QTest::newRow("Cloce") << "cloce" << false;
    QTest::newRow("Esc") << "escape" << true;
    QTest::newRow("close box") << "close" << true;
}

void StartUpTest::dialogResultDecidesTheConnection() {
    QFETCH(QString, end);
    QFETCH(bool, keepsConnection);

    TempDir folder;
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
    QCOMPARE(app.Connection() != nullptr, keepsConnection);
    QVERIFY(!keepsConnection || app.Connection()->IsOpen());
}

void StartUpTest::lockAdmitsOneHolder() {
    TempDir runtime;
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.Path().string());

    auto first = std::make_unique<SingleInstanceLock>();
    QVERIFY(first->Acquire());
    SingleInstanceLock second;
    QVERIFY(!second.Acquire());
    first.reset();  // the lock goes with its holder
    SingleInstanceLock third;
    QVERIFY(third.Acquire());
    QVERIFY(std::filesystem::exists(runtime / "tarvelin.lock"));
}

void StartUpTest::lockFallsBackToAPrivateFolder() {
    TempDir temp;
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
    std::optional<std::string> runtime;
    if (place == "linked folder") {
        std::filesystem::create_directory_symlink(elsewhere.Path(), folder);
    } else if (place == "file") {
        tarvelin::test::WriteFile(folder, "");
    } else if (place == "foreign folder") {
        if (geteuid() != 0) {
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
    QCOMPARE(tarvelin::test::ReadFile(target), std::string("keep"));
}

void StartUpTest::secondCopyEndsSilently() {
    TempDir folder;
    TempDir runtime;
    tarvelin::staging::StagingDatabase::Create(folder / "GpsData.mdb");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.Path().string()));
    const auto lockFile = runtime / "tarvelin.lock";
    auto start = [&](QProcess& copy) {
        copy.setProcessEnvironment(environment);
        copy.setWorkingDirectory(QString::fromStdString(folder.Path().string()));
        copy.start(QStringLiteral(TARVELIN_BINARY), {});
        return copy.waitForStarted();
    };

    QProcess first;
    QVERIFY(start(first));
    QTRY_VERIFY_WITH_TIMEOUT(HoldsFlock(first.processId(), lockFile), 10000);

    QProcess second;
    QVERIFY(start(second));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(HoldsFlock(first.processId(), lockFile));

    // A copy that dies without cleaning up leaves nothing that blocks the next one.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QProcess third;
    QVERIFY(start(third));
    QTRY_VERIFY_WITH_TIMEOUT(HoldsFlock(third.processId(), lockFile), 10000);
    third.kill();
    QVERIFY(third.waitForFinished(10000));
}

QTEST_MAIN(StartUpTest)
#include "start_up_test.moc"

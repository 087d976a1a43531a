// Runs one job through the real dialog on Qt's offscreen platform, as a click on Start does.
//   dialog_driver time earth|package POINTS OUTPUT STORE ROUNDS
// runs it in rounds alternating with the same job through outlets that do nothing and prints
// one line a round:  dialog WALL CPU null WALL CPU  (seconds; CPU: user + system of the process)
//   dialog_driver gaps earth|package POINTS OUTPUT STORE
// asks the window to be painted every 2 ms (as a window moved across it would) and prints
//   gap MILLISECONDS before STATUS | POSITION
// the longest time during the job in which it was not painted, and what the status line and
// the bar showed when that paint came.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>

#include "jobs/earth_text.h"
#include "jobs/packaging_run.h"
#include "staging/staging_database.h"
#include "ui/file_chooser.h"
#include "ui/message_presenter.h"
#include "ui/tarvelin_dialog.h"

namespace {

class AnsweringChooser : public tarvelin::ui::FileChooser {
  public:
    std::optional<QString> Choose(const tarvelin::ui::FileRequest&) override {
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<QString> answers;
};

class SilentPresenter : public tarvelin::ui::MessagePresenter {
  public:
    void Present(QWidget*, const QString& text, const QString&) override { last = text; }
    QString last;
};

class NullOutlets : public tarvelin::Outlets {
  public:
    void SetStatus(const tarvelin::Text&) override {}
    void SetProgress(int) override {}
    void ShowMessage(const tarvelin::Text& text, tarvelin::MessageKind) override {
        std::fprintf(stderr, "%s\n", text.detail.c_str());
    }
};

// The longest time between two paints of the watched window while it is armed, and what the
// window showed at the end of it.
class PaintGaps : public QObject {
  public:
    explicit PaintGaps(std::function<QString()> shown) : shown_(std::move(shown)) {}

    void Arm() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
    }
    qint64 Disarm() {
        Note();
        clock_.invalidate();
        return longest_;
    }
    QString Where() const { return where_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && clock_.isValid()) {
            Note();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void Note() {
        const qint64 now = clock_.elapsed();
        if (now - last_ > longest_) {
            longest_ = now - last_;
            where_ = shown_();
        }
        last_ = now;
    }

    std::function<QString()> shown_;
    QString where_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

double Seconds(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e9; }

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool timing = argc == 7 && std::string(argv[1]) == "time";
    if (!timing && !(argc == 6 && std::string(argv[1]) == "gaps")) {
        std::fprintf(stderr,
                     "usage: dialog_driver time earth|package POINTS OUTPUT STORE ROUNDS\n"
                     "       dialog_driver gaps earth|package POINTS OUTPUT STORE\n");
        return 2;
    }
    const bool package = std::string(argv[2]) == "package";
    const char* points = argv[3];
    const char* output = argv[4];
    tarvelin::staging::StagingDatabase database(argv[5]);
    const int rounds = timing ? std::stoi(argv[6]) : 1;

    AnsweringChooser chooser;
    SilentPresenter presenter;
    tarvelin::ui::CTarvelinDlg dialog(database, chooser, presenter);
    chooser.answers = {QString::fromLocal8Bit(points), QString::fromLocal8Bit(output)};
    dialog.findChild<QPushButton*>("pointListBrowse")->click();
    dialog.findChild<QPushButton*>(package ? "packageBrowse" : "earthBrowse")->click();
    dialog.findChild<QPushButton*>(package ? "packageJobButton" : "earthJobButton")->click();
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) {
        std::fprintf(stderr, "the dialog did not come up\n");
        return 1;
    }
    QTimer asker;
    // Painted at once, as an exposed window is.
    QObject::connect(&asker, &QTimer::timeout, [&] { dialog.repaint(); });
    PaintGaps gaps([&] {
        return dialog.findChild<QLabel*>("statusLine")->text() + " | " +
               QString::number(dialog.findChild<QProgressBar*>("progressBar")->value());
    });
    if (!timing) {
        asker.start(2);
        dialog.installEventFilter(&gaps);
    }

    const QString done = package ? "data switch ok！" : "Earth data ok！";
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        gaps.Arm();
        double cpu = CpuSeconds();
        clock.start();
        dialog.findChild<QPushButton*>("startButton")->click();
        const double dialogSeconds = Seconds(clock);
        const double dialogCpu = CpuSeconds() - cpu;
        const qint64 gap = gaps.Disarm();
        if (presenter.last != done) {
            std::fprintf(stderr, "the dialog's job ended with: %s\n", qPrintable(presenter.last));
            return 1;
        }
        QCoreApplication::processEvents();
        if (!timing) {
            std::printf("gap %lld before %s\n", static_cast<long long>(gap),
                        qPrintable(gaps.Where()));
            return 0;
        }

        NullOutlets outlets;
        tarvelin::staging::TableCursor cursor;
        cpu = CpuSeconds();
        clock.start();
        const bool ok =
            package ? tarvelin::RunPackaging(database, cursor, outlets,
                                             std::filesystem::path(points), output)
                    : tarvelin::ConvertToEarthText(std::filesystem::path(points), output, outlets);
        const double nullSeconds = Seconds(clock);
        const double nullCpu = CpuSeconds() - cpu;
        if (!ok) {
            return 1;
        }
        std::printf("dialog %.3f %.3f null %.3f %.3f\n", dialogSeconds, dialogCpu, nullSeconds,
                    nullCpu);
        std::fflush(stdout);
    }
    return 0;
}

#include "ui/dialog_outlets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include <optional>

#include "jobs/messages.h"
#include "ui/cursor_override.h"
#include "ui/message_presenter.h"
#include "ui/messages.h"

namespace tarvelin::ui {
namespace {

namespace jobs_messages = tarvelin::messages;

// A change is painted at most this long after the previous run of the queue (about a frame of a
// screen), and a window that shows no change still answers its window manager this often. Both
// are far below what a user notices and far above the cost of a run.
constexpr auto kChangeInterval = std::chrono::milliseconds(15);
constexpr auto kQuietInterval = std::chrono::milliseconds(20);

// Discards clicks, keys and shortcuts while it lives; the window manager's close request is no
// input event and passes.
class InputDiscarder : public QObject {
  public:
    InputDiscarder() { QGuiApplication::instance()->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->isInputEvent() || event->type() == QEvent::Shortcut ||
               event->type() == QEvent::InputMethod || QObject::eventFilter(watched, event);
    }
};

}  // namespace

DialogOutlets::DialogOutlets(QLabel& statusLine, QProgressBar& progressBar,
                             MessagePresenter& presenter, QWidget& owner)
    : statusLine_(statusLine),
      progressBar_(progressBar),
      presenter_(presenter),
      owner_(owner),
      position_(progressBar.value()) {}

void DialogOutlets::SetStatus(const Text& text) {
    // The line may show a long path shortened; its tooltip always has the whole text.
    const QString whole = QString::fromStdString(jobs_messages::DeviceWording(text));
    const bool changed = whole != statusLine_.text();
    statusLine_.setText(whole);
    statusLine_.setToolTip(whole);
    RunQueueWhenDue(changed);
}

void DialogOutlets::SetProgress(int position) {
    const int shown = std::clamp(position, 0, 100);
    if (shown != position_) {
        position_ = shown;
        RunQueueWhenDue(true);
    }
}

void DialogOutlets::ShowMessage(const Text& text, MessageKind kind) {
    ShowMessage(jobs_messages::DeviceWording(text), messages::CaptionOf(kind));
}

void DialogOutlets::ShowMessage(const std::string& text, const std::string& caption) {
    // The last status is painted before the job waits on its message, and a close request
    // already queued reaches the dialog, which holds it: a modal box would drop it.
    RunQueue();
    // A message waits for the user, so it shows the normal cursor even in the middle of a job.
    std::optional<CursorOverride> normal;
    if (QGuiApplication::overrideCursor() != nullptr) {
        normal.emplace(Qt::ArrowCursor);
    }
    presenter_.Present(&owner_, QString::fromStdString(text), QString::fromStdString(caption));
}

void DialogOutlets::KeepAlive() { RunQueueWhenDue(false); }

void DialogOutlets::Flush() {
    if (unshownChange_) {
        RunQueue();
    }
}

void DialogOutlets::RunQueueWhenDue(bool changed) {
    unshownChange_ = unshownChange_ || changed;
    const auto interval = unshownChange_ ? kChangeInterval : kQuietInterval;
    if (Clock::now() - lastRun_ >= interval) {
        RunQueue();
    }
}

// The whole queue is run, not just its non-input part: Qt's event loop counts a close request
// as user input, so excluding input would hold the request back until a message box's own
// loop dropped it. The dialog holds the request until the job is over.
void DialogOutlets::RunQueue() {
    // The bar repaints itself at once on every new value, so it gets only the one it shows.
    progressBar_.setValue(position_);
    {
        const InputDiscarder discarder;
        QGuiApplication::processEvents();
    }
    unshownChange_ = false;
    lastRun_ = Clock::now();
}

}  // namespace tarvelin::ui

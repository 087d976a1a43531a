#include "ui/dialog_outlets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "ui/cursor_override.h"
#include "ui/message_presenter.h"

namespace tarvelin::ui {
namespace {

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

// The whole queue is run, not just its non-input part: Qt's event loop counts a close request
// as user input, so excluding input would hold the request back until a message box's own
// loop dropped it. The dialog holds the request until the job is over.
void PaintPendingChanges() {
    const InputDiscarder discarder;
    QGuiApplication::processEvents();
}

}  // namespace

DialogOutlets::DialogOutlets(QLabel& statusLine, QProgressBar& progressBar,
                             MessagePresenter& presenter, QWidget& owner)
    : statusLine_(statusLine), progressBar_(progressBar), presenter_(presenter), owner_(owner) {}

void DialogOutlets::SetStatus(const std::string& text) {
    // The line may show a long path shortened; its tooltip always has the whole text.
    const QString whole = QString::fromStdString(text);
    statusLine_.setText(whole);
    statusLine_.setToolTip(whole);
    PaintPendingChanges();
}

void DialogOutlets::SetProgress(int position) {
    progressBar_.setValue(std::clamp(position, 0, 100));
    PaintPendingChanges();
}

void DialogOutlets::ShowMessage(const std::string& text,
                                const std::optional<std::string>& caption) {
    // A message waits for the user, so it shows the normal cursor even in the middle of a job.
    std::optional<CursorOverride> normal;
    if (QGuiApplication::overrideCursor() != nullptr) {
        normal.emplace(Qt::ArrowCursor);
    }
    presenter_.Present(&owner_, QString::fromStdString(text),
                       QString::fromStdString(caption.value_or(kApplicationTitle)));
}

}  // namespace tarvelin::ui

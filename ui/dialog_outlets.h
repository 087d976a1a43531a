#pragma once

#include <chrono>

#include "core/outlets.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace tarvelin::ui {

class MessagePresenter;

// The dialog's status line, progress bar and message boxes as the jobs see them, on the
// user-interface thread. While a job runs (RunOnJobThread) these outlets run the event queue
// themselves: soon after a change, every few tens of milliseconds without one (KeepAlive), and
// before every message, never more often than a screen could show. Clicks and keys that arrive
// meanwhile are discarded, while a close request reaches the dialog.
class DialogOutlets : public Outlets {
  public:
    DialogOutlets(QLabel& statusLine, QProgressBar& progressBar, MessagePresenter& presenter,
                  QWidget& owner);

    void SetStatus(const Text& text) override;
    void SetProgress(int position) override;
    // Captioned by its kind.
    void ShowMessage(const Text& text, MessageKind kind) override;
    // The dialog's own messages, which name their caption.
    void ShowMessage(const std::string& text, const std::string& caption);
    // Runs the event queue when it is due; costs a reading of the clock otherwise.
    void KeepAlive();
    // Shows what has changed since the queue last ran, at once: the job is over.
    void Flush();

  private:
    using Clock = std::chrono::steady_clock;

    // `changed` says that the call changed what is shown.
    void RunQueueWhenDue(bool changed);
    void RunQueue();

    QLabel& statusLine_;
    QProgressBar& progressBar_;
    MessagePresenter& presenter_;
    QWidget& owner_;
    int position_;                 // for the bar, which gets it when the queue runs
    Clock::time_point lastRun_{};  // the clock's epoch: long before any job
    bool unshownChange_ = false;
};

}  // namespace tarvelin::ui

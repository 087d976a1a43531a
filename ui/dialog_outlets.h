#pragma once

#include "core/outlets.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace tarvelin::ui {

class MessagePresenter;

// The dialog's status line, progress bar and message boxes as the jobs see them. Jobs run
// inside a button handler, so every change is painted at once; clicks and keys that arrive
// meanwhile are discarded, while a close request reaches the dialog.
class DialogOutlets : public Outlets {
  public:
    DialogOutlets(QLabel& statusLine, QProgressBar& progressBar, MessagePresenter& presenter,
                  QWidget& owner);

    void SetStatus(const std::string& text) override;
    void SetProgress(int position) override;
    void ShowMessage(const std::string& text,
                     const std::optional<std::string>& caption = std::nullopt) override;

  private:
    QLabel& statusLine_;
    QProgressBar& progressBar_;
    MessagePresenter& presenter_;
    QWidget& owner_;
};

}  // namespace tarvelin::ui

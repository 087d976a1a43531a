#pragma once

#include <QString>

class QWidget;

namespace tarvelin::ui {

// The seam for modal messages, so that tests can answer them.
class MessagePresenter {
  public:
    virtual ~MessagePresenter() = default;
    // Returns once the user has dismissed the message.
    virtual void Present(QWidget* owner, const QString& text, const QString& caption) = 0;
};

// A modal QMessageBox with one OK button and no icon.
class BoxMessagePresenter : public MessagePresenter {
  public:
    void Present(QWidget* owner, const QString& text, const QString& caption) override;
};

// For a platform that shows nothing (offscreen): a box there would wait for an answer that can
// never come, so none is shown. What the start-up refuses is also on standard error.
class UnseenMessagePresenter : public MessagePresenter {
  public:
    void Present(QWidget* /*owner*/, const QString& /*text*/, const QString& /*caption*/) override {
    }
};

}  // namespace tarvelin::ui

#pragma once

#include <QLabel>

namespace tarvelin::ui {

// A one-line label that shortens a text too wide for it in the middle, where a long path is
// least telling, instead of cutting it off at the edge; text() stays the whole text. The text is
// shortened anew whenever the label is painted, so a resize shows more or less of it.
class MiddleElidedLabel : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;

    // The text as it is painted at the label's present width.
    QString ShownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect TextArea() const;
};

}  // namespace tarvelin::ui

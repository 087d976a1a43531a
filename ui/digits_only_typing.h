#pragma once

#include <QObject>

namespace tarvelin::ui {

// Lets only the digits 0-9 be typed into the edit it watches, while editing keys and
// shortcuts work as usual. Unlike a validator it does not judge the whole text, so the edit
// may still show words set by the program and the user may still type digits into them.
class DigitsOnlyTyping : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tarvelin::ui

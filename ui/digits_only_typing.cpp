/*
 * Swallows key presses whose text holds a printable character other than 0-9.
 */
#include "ui/digits_only_typing.h"

#include <QKeyEvent>

namespace tarvelin::ui {
namespace {

bool TypesNonDigit(const QString& typed) {
    for (const QChar c : typed) {
        // Backspace or Ctrl+C yields a control character or no text, so it passes.
        if (c.isPrint() && !(c >= u'0' && c <= u'9')) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool DigitsOnlyTyping::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        TypesNonDigit(static_cast<QKeyEvent*>(event)->text())) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tarvelin::ui

#include "ui/middle_elided_label.h"

#include <QPainter>
#include <QStyle>

namespace tarvelin::ui {

QString MiddleElidedLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextArea().width());
}

void MiddleElidedLabel::paintEvent(QPaintEvent*) {
    // Drawn as QLabel draws plain text, so a text that fits looks exactly as in a QLabel.
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, TextArea(),
                          int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

QRect MiddleElidedLabel::TextArea() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

}  // namespace tarvelin::ui

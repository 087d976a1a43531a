#include "ui/message_presenter.h"

#include <QMessageBox>

namespace tarvelin::ui {

void BoxMessagePresenter::Present(QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    // Messages carry file names and system reasons, which must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace tarvelin::ui

#include "ui/dialog_outlets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "ui/message_presenter.h"

namespace tarvelin::ui {
namespace {

void PaintPendingChanges() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

DialogOutlets::DialogOutlets(QLabel& statusLine, QProgressBar& progressBar,
                             MessagePresenter& presenter, QWidget& owner)
    : statusLine_(statusLine), progressBar_(progressBar), presenter_(presenter), owner_(owner) {}

void DialogOutlets::SetStatus(const std::string& text) {
    statusLine_.setText(QString::fromStdString(text));
    PaintPendingChanges();
}

void DialogOutlets::SetProgress(int position) {
    progressBar_.setValue(std::clamp(position, 0, 100));
    PaintPendingChanges();
}

void DialogOutlets::ShowMessage(const std::string& text,
                                const std::optional<std::string>& caption) {
    presenter_.Present(&owner_, QString::fromStdString(text),
                       QString::fromStdString(caption.value_or(kApplicationTitle)));
}

}  // namespace tarvelin::ui

#include "ui/file_chooser.h"

#include <QFileDialog>

namespace tarvelin::ui {

std::optional<QString> DialogFileChooser::Choose(const FileRequest& request) {
    QFileDialog dialog(request.owner, request.title);
    const bool opening = request.kind == FileRequest::Kind::kOpen;
    dialog.setAcceptMode(opening ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // The Open dialog does not insist on an existing file either; a missing point list is
    // reported by the job.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    // The list of file types shows each description alone, without Qt's pattern after it.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace tarvelin::ui

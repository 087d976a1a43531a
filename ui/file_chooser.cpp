#include "ui/file_chooser.h"

#include <QFileDialog>
#include <QFileInfo>

namespace tarvelin::ui {
namespace {

// "txt" for "Text (*.txt) (*.txt *.TXT)"; empty where the first pattern is no plain "*.suffix".
QString SuffixOf(const QString& nameFilter) {
    const qsizetype open = nameFilter.lastIndexOf(u'(');
    const qsizetype close = nameFilter.lastIndexOf(u')');
    const QString firstPattern =
        nameFilter.mid(open + 1, close - open - 1).section(u' ', 0, 0, QString::SectionSkipEmpty);
    const QString suffix = firstPattern.mid(2);
    const bool plain = firstPattern.startsWith(u"*.") && !suffix.isEmpty() &&
                       !suffix.contains(u'*') && !suffix.contains(u'?') && !suffix.contains(u'[');
    return plain ? suffix : QString();
}

// The whole filter of the file type chosen, patterns included: with the details hidden the
// dialog names the type by the description alone.
QString ChosenFilter(const QFileDialog& dialog) {
    const QString shown = dialog.selectedNameFilter();
    for (const QString& filter : dialog.nameFilters()) {
        if (filter.startsWith(shown)) {
            return filter;
        }
    }
    return shown;
}

void UseSuffixOfChosenType(QFileDialog& dialog) {
    dialog.setDefaultSuffix(SuffixOf(ChosenFilter(dialog)));
}

}  // namespace

std::optional<QString> DialogFileChooser::Choose(const FileRequest& request) {
    QFileDialog dialog(request.owner, request.title, folder_);
    const bool opening = request.kind == FileRequest::Kind::kOpen;
    dialog.setAcceptMode(opening ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // The Open dialog does not insist on an existing file either; a missing point list is
    // reported by the job.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    // The list of file types shows each description alone, without Qt's pattern after it.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Kept up to date before the dialog accepts a name, so that the overwrite question is asked
    // about the name with its suffix.
    UseSuffixOfChosenType(dialog);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog] { UseSuffixOfChosenType(dialog); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    folder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

}  // namespace tarvelin::ui

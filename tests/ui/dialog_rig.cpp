#include "tests/ui/dialog_rig.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarvelin::test {

DialogRig::DialogRig() : databasePath(folder / staging::kStagingFileName) {
    staging::StagingDatabase::Create(databasePath);
    database = std::make_unique<staging::StagingDatabase>(databasePath);
    dialog = std::make_unique<ui::CTarvelinDlg>(*database, chooser, presenter);
}

void DialogRig::Click(const char* button) const { Find<QPushButton>(button).click(); }

void DialogRig::Browse(const char* button, const std::optional<std::filesystem::path>& answer) {
    chooser.answers.push_back(answer ? std::optional(ToQString(*answer)) : std::nullopt);
    Click(button);
}

QString DialogRig::Text(const char* widget) const {
    if (auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(widget))) {
        return edit->text();
    }
    return Find<QLabel>(widget).text();
}

QString ToQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace tarvelin::test

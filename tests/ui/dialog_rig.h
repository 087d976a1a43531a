#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

#include "staging/staging_database.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_doubles.h"
#include "ui/tarvelin_dialog.h"

namespace tarvelin::test {

// The real dialog over a real, empty staging database in a fresh folder, with its message
// boxes and file dialogs answered by the test.
class DialogRig {
  public:
    DialogRig();

    template <typename Widget>
    Widget& Find(const char* name) const {
        Widget* widget = dialog->findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            qFatal("the dialog has no %s", name);
        }
        return *widget;
    }

    void Click(const char* button) const;
    // Presses a Browse button and answers its file dialog (nothing: Cancel).
    void Browse(const char* button, const std::optional<std::filesystem::path>& answer);
    QString Text(const char* widget) const;
    // Opens the dialog's context menu as a right click does and picks `item`; false when the
    // menu has no such item.
    bool ChooseFromContextMenu(const QString& item) const;

    TempDir folder;
    std::filesystem::path databasePath;
    std::unique_ptr<staging::StagingDatabase> database;
    RecordingPresenter presenter;
    ScriptedChooser chooser;
    std::unique_ptr<ui::CTarvelinDlg> dialog;
};

QString ToQString(const std::filesystem::path& path);

}  // namespace tarvelin::test

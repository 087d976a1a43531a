/*
 * Builds the dialog on its own database and drives it as a user would, by widget name. Calls that
 * open a nested event loop have their answer prepared beforehand, because they do not return until
 * it is given.
 */
#include "tests/ui/dialog_rig.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace tarvelin::test {

DialogRig::DialogRig() : databasePath(folder / staging::kStagingFileName) {
    // The file must exist with its tables before it is opened, and the dialog takes the open
    // database by reference.
    staging::StagingDatabase::Create(databasePath);
    database = std::make_unique<staging::StagingDatabase>(databasePath);
    dialog = std::make_unique<ui::CTarvelinDlg>(*database, chooser, presenter);
}

void DialogRig::Click(const char* button) const { Find<QPushButton>(button).click(); }

void DialogRig::Browse(const char* button, const std::optional<std::filesystem::path>& answer) {
    // Queued before the click, since the chooser is asked while the click is still being handled.
    chooser.answers.push_back(answer ? std::optional(ToQString(*answer)) : std::nullopt);
    Click(button);
}

QString DialogRig::Text(const char* widget) const {
    if (auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(widget))) {
        return edit->text();
    }
    // A name that is neither an edit nor a label ends the program in Find.
    return Find<QLabel>(widget).text();
}

bool DialogRig::ChooseFromContextMenu(const QString& item) const {
    bool chosen = false;
    // The menu runs its own event loop; this answers it from inside.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == item) {
                menu->setActiveAction(action);
                chosen = true;
            }
        }
        // Escape closes a menu that lacks the item; left open, it would keep sendEvent below from
        // returning.
        QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    const QPoint at(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, dialog->mapToGlobal(at));
    // Returns once the menu has closed, so `chosen` is final here and outlives the timer's use of
    // it.
    QApplication::sendEvent(dialog.get(), &event);
    return chosen;
}

QString ToQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace tarvelin::test

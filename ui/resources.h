#pragma once

#include <QIcon>
#include <QString>

namespace tarvelin::ui {

// Icon 130: the window icon of the dialogs.
QIcon ApplicationIcon();

// String 101: the text of the menu item that opens the About box.
QString AboutMenuText();

}  // namespace tarvelin::ui

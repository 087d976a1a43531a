#pragma once

#include <QIcon>
#include <QString>

namespace tarvelin::ui {

// The window icon of the dialogs.
QIcon ApplicationIcon();

// The text of the menu item that opens the About box; empty when it cannot be read.
QString AboutMenuText();

}  // namespace tarvelin::ui

#pragma once

#include <QString>

namespace tarvelin::ui {

// Turns a filter written the Windows way, "Text (*.txt)|*.txt|All files (*.*)|*.*||", into
// Qt's "Text (*.txt) (*.txt);;All files (*.*) (*)". Descriptions are kept as they are; the file
// dialog hides the pattern Qt adds after each, so the user reads the description alone.
QString QtFilter(const QString& windowsFilter);

}  // namespace tarvelin::ui

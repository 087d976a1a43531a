#pragma once

#include <QString>

namespace tarvelin::ui {

// Turns a filter written the Windows way, "Text (*.txt)|*.txt|All files (*.*)|*.*||", into
// Qt's "Text (*.txt) (*.txt);;All files (*.*) (*.*)". Descriptions are kept as they are, so a
// description that already shows its pattern shows it twice, as it did there.
QString QtFilter(const QString& windowsFilter);

}  // namespace tarvelin::ui

#include "ui/file_filter.h"

#include <QStringList>

namespace tarvelin::ui {

QString QtFilter(const QString& windowsFilter) {
    // The filter ends at the first empty field (the "||"); fields come in description/pattern
    // pairs and a pattern lists its globs separated by ';'.
    const QStringList fields = windowsFilter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].isEmpty()) {
            break;
        }
        QStringList globs = fields[i + 1].split(u';', Qt::SkipEmptyParts);
        // There "*.*" matches every name, one without a dot too; Qt's "*.*" wants the dot.
        for (QString& glob : globs) {
            if (glob == u"*.*") {
                glob = QStringLiteral("*");
            }
        }
        entries.append(fields[i] + QStringLiteral(" (") + globs.join(u' ') + u')');
    }
    return entries.join(u";;");
}

}  // namespace tarvelin::ui

#include "ui/resources.h"

#include <QFile>

// The resources live in a static library, whose registration the linker would otherwise drop.
// Outside any namespace: the macro declares the registration function where it stands.
static void RegisterResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(tarvelin);
        return true;
    }();
    (void)registered;
}

namespace tarvelin::ui {

QIcon ApplicationIcon() {
    RegisterResources();
    QIcon icon;
    for (const char* size : {"16", "32", "48", "64"}) {
        icon.addFile(QStringLiteral(":/icons/tarvelin-") + QLatin1String(size) +
                     QStringLiteral(".png"));
    }
    return icon;
}

QString AboutMenuText() {
    RegisterResources();
    QFile file(QStringLiteral(":/strings/about-menu-item"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace tarvelin::ui

#include "ui/about_dialog.h"

#include <QDir>

#include "core/version.h"
#include "ui/resources.h"
#include "ui_about_dialog.h"

namespace tarvelin::ui {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::CAboutDlg>()) {
    ui_->setupUi(this);
    const QIcon icon = ApplicationIcon();
    setWindowIcon(icon);
    ui_->iconLabel->setPixmap(icon.pixmap(ui_->iconLabel->size()));
    ui_->versionLabel->setText(QString::fromUtf8("Tarvelin，") + QString::fromUtf8(kVersion) +
                               QString::fromUtf8(" 版"));
    // The store and the jobs' relative paths live in the current folder, which a start from the
    // desktop menu chose without the user.
    const QString folder = "Data folder: " + QDir::toNativeSeparators(QDir::currentPath());
    ui_->folderLabel->setText(folder);
    ui_->folderLabel->setToolTip(folder);
}

CAboutDlg::~CAboutDlg() = default;

}  // namespace tarvelin::ui

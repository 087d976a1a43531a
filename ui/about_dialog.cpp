#include "ui/about_dialog.h"

#include "ui/resources.h"
#include "ui_about_dialog.h"

namespace tarvelin::ui {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::CAboutDlg>()) {
    ui_->setupUi(this);
    const QIcon icon = ApplicationIcon();
    setWindowIcon(icon);
    ui_->iconLabel->setPixmap(icon.pixmap(ui_->iconLabel->size()));
}

CAboutDlg::~CAboutDlg() = default;

}  // namespace tarvelin::ui

#include "ui/tarvelin_app.h"

#include "jobs/front_end_steps.h"
#include "jobs/messages.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"
#include "ui/message_presenter.h"
#include "ui/tarvelin_dialog.h"

namespace tarvelin::ui {

CTarvelinApp::CTarvelinApp(FileChooser& chooser, MessagePresenter& presenter)
    : chooser_(chooser), presenter_(presenter) {}

CTarvelinApp::~CTarvelinApp() = default;

void CTarvelinApp::InitInstance() {
    if (!lock_.Acquire()) {
        return;  // another copy runs; this one ends without a word
    }
    try {
        connection_ = std::make_unique<staging::StagingDatabase>(staging::kStagingFileName);
    } catch (const staging::StagingError&) {
        presenter_.Present(nullptr, QString::fromUtf8(messages::kMissingStore),
                           QString::fromUtf8(kApplicationTitle));
        return;
    }
    CTarvelinDlg dialog(*connection_, chooser_, presenter_);
    if (dialog.exec() == QDialog::Accepted) {
        if (connection_->IsOpen()) {
            connection_->Close();
        }
        connection_.reset();
    }
}

}  // namespace tarvelin::ui

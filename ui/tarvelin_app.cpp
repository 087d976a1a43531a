/*
 * InitInstance() runs the program in a fixed order: take the lock, enter the data folder if asked,
 * open the staging database, then run the dialog on that connection. A failure in the folder or
 * the database goes through Refuse() and ends the run before the dialog is made.
 */
#include "ui/tarvelin_app.h"

#include <filesystem>
#include <iostream>

#include "jobs/front_end_steps.h"
#include "jobs/messages.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"
#include "ui/data_folder.h"
#include "ui/message_presenter.h"
#include "ui/messages.h"
#include "ui/tarvelin_dialog.h"

namespace tarvelin::ui {
namespace {

constexpr const char* kMissingStoreRemedy =
    "; make one there with \"tarvelin-cli init-db\", or start \"tarvelin --data-folder\" to "
    "work in the program's own folder";

}  // namespace

CTarvelinApp::CTarvelinApp(FileChooser& chooser, MessagePresenter& presenter, WorkingFolder folder)
    : chooser_(chooser), presenter_(presenter), folder_(folder) {}

// Defined here because destroying connection_ needs the full StagingDatabase type, which the
// header only declares.
CTarvelinApp::~CTarvelinApp() = default;

void CTarvelinApp::Refuse(const std::string& text, const std::string& reason) {
    std::cerr << kApplicationTitle << ": " << reason << std::endl;
    presenter_.Present(nullptr, QString::fromStdString(text), QString::fromUtf8(kApplicationTitle));
}

void CTarvelinApp::InitInstance() {
    if (!lock_.Acquire()) {
        return;  // another copy runs; this one ends without a word
    }
    // This has to come before the database is opened, since its file name is looked up in the
    // current folder.
    if (folder_ == WorkingFolder::kDataFolder) {
        try {
            EnterDataFolder(DataFolderPath());
        } catch (const DataFolderError& e) {
            Refuse(e.what(), e.what());
            return;
        }
    }
    try {
        connection_ = std::make_unique<staging::StagingDatabase>(staging::kStagingFileName);
    } catch (const staging::StagingError& e) {
        // The error_code form keeps current_path() from throwing while the refusal is being put
        // together.
        std::error_code ignored;
        Refuse(messages::kMissingStore,
               "cannot open the staging database " +
                   (std::filesystem::current_path(ignored) / staging::kStagingFileName).string() +
                   ": " + e.what() + kMissingStoreRemedy);
        return;
    }
    CTarvelinDlg dialog(*connection_, chooser_, presenter_);
    if (dialog.exec() == QDialog::Accepted) {
        // The connection may already be closed when the dialog is accepted, so it is asked first.
        // After any other ending it stays held until this object is destroyed.
        if (connection_->IsOpen()) {
            connection_->Close();
        }
        connection_.reset();
    }
}

}  // namespace tarvelin::ui

/*
 * Runs the program from start to exit status: takes the per-user lock, enters the data folder if
 * asked, opens the staging database, then shows the main dialog modally. Each step runs only once
 * the one before it has succeeded, and the dialog borrows the connection, chooser and presenter by
 * reference. A failure to enter the folder or open the database goes through one refusal path,
 * which writes to standard error and then presents a message.
 */
#include "ui/tarvelin_app.h"

#include <QDir>
#include <filesystem>
#include <iostream>

#include "jobs/front_end_steps.h"
#include "jobs/messages.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"
#include "ui/data_folder.h"
#include "ui/file_chooser.h"
#include "ui/message_presenter.h"
#include "ui/messages.h"
#include "ui/tarvelin_dialog.h"

namespace tarvelin::ui {
namespace {

constexpr int kExitDone = 0;
constexpr int kExitRefused = 1;

constexpr const char* kAlreadyRunning =
    ": another copy is already running for this user (one runs at a time); use its window";
constexpr const char* kMissingStoreRemedy =
    "; make one there with \"tarvelin-cli init-db\", or start \"tarvelin --data-folder\" to "
    "work in the program's own folder";

}  // namespace

CTarvelinApp::CTarvelinApp(FileChooser& chooser, MessagePresenter& presenter, WorkingFolder folder)
    : chooser_(chooser), presenter_(presenter), folder_(folder) {}

CTarvelinApp::~CTarvelinApp() = default;

void CTarvelinApp::Refuse(const std::string& text, const std::string& reason) {
    std::cerr << kApplicationTitle << ": " << reason << std::endl;
    // There is no owner, because both refusals come before the dialog is made.
    presenter_.Present(nullptr, QString::fromStdString(text), QString::fromUtf8(kApplicationTitle));
}

int CTarvelinApp::InitInstance() {
    if (!lock_.Acquire()) {
        // No box: the copy that runs is the one to use, and its window stays as it is.
        std::cerr << kApplicationTitle << kAlreadyRunning << std::endl;
        return kExitDone;
    }
    if (folder_ == WorkingFolder::kDataFolder) {
        try {
            EnterDataFolder(DataFolderPath());
        } catch (const DataFolderError& e) {
            Refuse(e.what(), e.what());
            return kExitRefused;
        }
        // The data folder is the program's own, hidden: the user's files are elsewhere.
        chooser_.StartIn(QDir::homePath());
    }
    try {
        connection_ = std::make_unique<staging::StagingDatabase>(staging::kStagingFileName);
    } catch (const staging::StagingError& e) {
        // If the current folder cannot be read, current_path gives an empty path instead of
        // throwing, and the reason then names the bare file.
        std::error_code ignored;
        Refuse(messages::kMissingStore,
               "cannot open the staging database " +
                   (std::filesystem::current_path(ignored) / staging::kStagingFileName).string() +
                   ": " + e.what() + kMissingStoreRemedy);
        return kExitRefused;
    }
    CTarvelinDlg dialog(*connection_, chooser_, presenter_);
    // Any other result leaves connection_ in place until this object is destroyed; being declared
    // after lock_, it goes before the lock is released.
    if (dialog.exec() == QDialog::Accepted) {
        if (connection_->IsOpen()) {
            connection_->Close();
        }
        connection_.reset();
    }
    return kExitDone;
}

}  // namespace tarvelin::ui

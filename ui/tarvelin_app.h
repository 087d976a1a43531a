#pragma once

#include <memory>
#include <string>

#include "ui/single_instance_lock.h"

namespace tarvelin::staging {
class StagingDatabase;
}

namespace tarvelin::ui {

class FileChooser;
class MessagePresenter;

// Where the program works: the current folder (a start from a shell) or its own data folder (a
// start from the desktop menu), which it makes with its store on first use.
enum class WorkingFolder { kCurrent, kDataFolder };

// The application object: one copy at a time, the staging connection for the whole run, and
// the main dialog run modally. Needs a QApplication.
class CTarvelinApp {
  public:
    CTarvelinApp(FileChooser& chooser, MessagePresenter& presenter,
                 WorkingFolder folder = WorkingFolder::kCurrent);
    ~CTarvelinApp();

    // Does the whole run and gives the process's exit status: 0 after the dialog or when
    // another copy runs, 1 when the start was refused (its message shown, its reason on
    // standard error). Throws LockError when the single-instance lock cannot be set up.
    int InitInstance();

    // The connection while it is held, else null.
    const staging::StagingDatabase* Connection() const { return connection_.get(); }

  private:
    // Shows `text` with the application's title, its reason first on standard error so that a
    // start without a visible screen does not wait on it unexplained.
    void Refuse(const std::string& text, const std::string& reason);

    FileChooser& chooser_;
    MessagePresenter& presenter_;
    WorkingFolder folder_;
    SingleInstanceLock lock_;
    std::unique_ptr<staging::StagingDatabase> connection_;
};

}  // namespace tarvelin::ui

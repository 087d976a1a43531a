#pragma once

#include <memory>

#include "ui/single_instance_lock.h"

namespace tarvelin::staging {
class StagingDatabase;
}

namespace tarvelin::ui {

class FileChooser;
class MessagePresenter;

// The application object: one copy at a time, the staging connection for the whole run, and
// the main dialog run modally. Needs a QApplication.
class CTarvelinApp {
  public:
    CTarvelinApp(FileChooser& chooser, MessagePresenter& presenter);
    ~CTarvelinApp();

    // Does the whole run. Throws LockError when the single-instance lock cannot be set up.
    void InitInstance();

    // The connection while it is held, else null.
    const staging::StagingDatabase* Connection() const { return connection_.get(); }

  private:
    FileChooser& chooser_;
    MessagePresenter& presenter_;
    SingleInstanceLock lock_;
    std::unique_ptr<staging::StagingDatabase> connection_;
};

}  // namespace tarvelin::ui

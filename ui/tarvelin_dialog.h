#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

#include "jobs/front_end_steps.h"
#include "ui/dialog_outlets.h"

namespace Ui {
class CTarvelinDlg;
}

namespace tarvelin::staging {
class StagingDatabase;
}

namespace tarvelin::ui {

class FileChooser;
class MapWindow;
class MessagePresenter;

enum class JobMode { kEarth = 0, kPackage = 1, kNone = 2 };

// The whole user interface: the three paths, the choice of job and the Start command, which
// runs the job synchronously. The paths change only through the Browse buttons; what is typed
// into the path edits is shown and nothing more.
class CTarvelinDlg : public QDialog {
    Q_OBJECT

  public:
    CTarvelinDlg(staging::StagingDatabase& database, FileChooser& chooser,
                 MessagePresenter& presenter, QWidget* parent = nullptr);
    ~CTarvelinDlg() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void OnInitDialog();
    void OnBrowsePointList();
    void OnBrowsePackage();
    void OnBrowseEarth();
    void OnChoosePackageJob();
    void OnChooseEarthJob();
    void OnStart();
    void OnAbout();
    void OnMap();
    void ShowSourcesInMap(bool readAgain = false);
    void RunChosenJob();

    staging::StagingDatabase& database_;
    FileChooser& chooser_;
    std::unique_ptr<Ui::CTarvelinDlg> ui_;
    DialogOutlets outlets_;
    std::optional<PackagingJob> packaging_;  // made as the dialog opens
    QString pointListPath_;
    QString packagePath_;
    QString earthPath_;
    JobMode jobMode_ = JobMode::kNone;
    MapWindow* mapWindow_ = nullptr;  // made on first use; a child window, so input reaches it
    // A close request that arrives during a job takes effect once the job and its message are
    // over, with the close box's result.
    bool jobRunning_ = false;
    bool closeHeldBack_ = false;
};

}  // namespace tarvelin::ui

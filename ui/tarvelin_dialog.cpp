/*
 * Turns the choices made in the main window into one job run and keeps the map window in step with
 * them. The Browse handlers store paths, the job buttons store the mode, and Start checks both
 * before the points are read and the packaging or Earth job runs through RunOnJobThread. Progress,
 * status and messages go out through the outlets. A flag marks the run, so that a close event
 * during it is held back and acted on afterwards.
 */
#include "ui/tarvelin_dialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <filesystem>

#include "geodata/file_formats.h"
#include "jobs/front_end_steps.h"
#include "jobs/job_points.h"
#include "ui/about_dialog.h"
#include "ui/cursor_override.h"
#include "ui/digits_only_typing.h"
#include "ui/file_chooser.h"
#include "ui/job_thread.h"
#include "ui/map_window.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui_main_dialog.h"

namespace tarvelin::ui {
namespace {

std::unique_ptr<Ui::CTarvelinDlg> SetUpUi(QDialog& dialog) {
    auto ui = std::make_unique<Ui::CTarvelinDlg>();
    ui->setupUi(&dialog);
    return ui;
}

std::filesystem::path ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The package and Earth choosers: after Cancel the edit keeps its text, but the path the job
// uses becomes empty.
QString ChooseOutput(FileChooser& chooser, const char* filter, const QString& title,
                     QLineEdit& edit) {
    const std::optional<QString> chosen =
        chooser.Choose({FileRequest::Kind::kSave, nullptr, title, QString::fromUtf8(filter)});
    if (chosen) {
        edit.setText(*chosen);
    }
    // For example, after a.bin is picked and a second visit is cancelled, the edit still shows
    // a.bin while the path is empty, so Start reports that no file was chosen.
    return chosen.value_or(QString());
}

// The chosen points as the command line's jobs read them; a GIS file is imported first, its
// progress on the bar. Nothing, after a message saying why, when they cannot be read.
std::optional<PointInput> ReadPoints(const std::filesystem::path& file, Outlets& outlets,
                                     std::string& pointsRead) {
    // RunChosenJob calls this inside the job, so it reports through the outlets it is handed.
    // pointsRead is filled only when the input is a copy and otherwise stays as it was.
    geodata::ImportOptions options = DialogImportOptions(file);
    options.progress = [&outlets](int percent) { outlets.SetProgress(percent); };
    Result<JobPoints> points = OpenJobPoints(file, options);
    if (!points) {
        ShowFailure(outlets, points.Failure());
        return std::nullopt;
    }
    if (points->input.IsCopy()) {
        pointsRead = geodata::PointsReadFrom(points->report, file.filename().string());
        outlets.SetStatus(pointsRead);
    }
    return std::move(points->input);
}

}  // namespace

// outlets_ is built from widgets that ui_ owns, so ui_ has to be declared before it; OnInitDialog
// comes last because it needs both.
CTarvelinDlg::CTarvelinDlg(staging::StagingDatabase& database, FileChooser& chooser,
                           MessagePresenter& presenter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      database_(database),
      chooser_(chooser),
      ui_(SetUpUi(*this)),
      outlets_(*ui_->statusLine, *ui_->progressBar, presenter, *this) {
    ui_->modeBox->installEventFilter(new DigitsOnlyTyping(this));
    connect(ui_->pointListBrowse, &QPushButton::clicked, this, &CTarvelinDlg::OnBrowsePointList);
    connect(ui_->packageBrowse, &QPushButton::clicked, this, &CTarvelinDlg::OnBrowsePackage);
    connect(ui_->earthBrowse, &QPushButton::clicked, this, &CTarvelinDlg::OnBrowseEarth);
    connect(ui_->packageJobButton, &QPushButton::clicked, this, &CTarvelinDlg::OnChoosePackageJob);
    connect(ui_->earthJobButton, &QPushButton::clicked, this, &CTarvelinDlg::OnChooseEarthJob);
    connect(ui_->startButton, &QPushButton::clicked, this, &CTarvelinDlg::OnStart);
    OnInitDialog();
}

CTarvelinDlg::~CTarvelinDlg() = default;

void CTarvelinDlg::OnInitDialog() {
    // Without the text there is no About action and no F1 shortcut, and the dialog opens all the
    // same.
    if (const QString aboutText = AboutMenuText(); !aboutText.isEmpty()) {
        auto* about = new QAction(aboutText, this);
        about->setShortcut(Qt::Key_F1);
        connect(about, &QAction::triggered, this, &CTarvelinDlg::OnAbout);
        addAction(about);
    }
    auto* map = new QAction(QString::fromUtf8(messages::kMapAction), this);
    connect(map, &QAction::triggered, this, &CTarvelinDlg::OnMap);
    addAction(map);
    // The dialog's actions become its right-click menu: About first when it exists, then Map.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setWindowIcon(ApplicationIcon());
    // RunChosenJob dereferences packaging_ without a check, so it has to be set before Start can
    // be pressed.
    packaging_.emplace(database_, outlets_);
    jobMode_ = JobMode::kNone;
    ui_->modeBox->setText(QString::fromUtf8(messages::kChooseJob));
}

void CTarvelinDlg::OnBrowsePointList() {
    // Cancel changes nothing here, unlike in the output choosers: the earlier path stays in use.
    const std::optional<QString> chosen =
        chooser_.Choose({FileRequest::Kind::kOpen, this, QString(),
                         QString::fromStdString(geodata::DialogSourceFilter())});
    if (chosen) {
        pointListPath_ = *chosen;
        ui_->pointListEdit->setText(*chosen);
        ShowSourcesInMap();
    }
}

void CTarvelinDlg::OnBrowsePackage() {
    packagePath_ =
        ChooseOutput(chooser_, messages::kPackageFilter,
                     QString::fromUtf8(messages::kPackageChooserTitle), *ui_->packageEdit);
    ShowSourcesInMap();
}

void CTarvelinDlg::OnBrowseEarth() {
    earthPath_ = ChooseOutput(chooser_, messages::kEarthFilter,
                              QString::fromUtf8(messages::kEarthChooserTitle), *ui_->earthEdit);
}

void CTarvelinDlg::OnChoosePackageJob() {
    jobMode_ = JobMode::kPackage;
    ui_->modeBox->setText(QString::fromUtf8(messages::kPackageJobChosen));
}

void CTarvelinDlg::OnChooseEarthJob() {
    jobMode_ = JobMode::kEarth;
    ui_->modeBox->setText(QString::fromUtf8(messages::kEarthJobChosen));
}

void CTarvelinDlg::OnStart() {
    // This check has to come first: the choice of output path below takes any mode other than
    // kPackage for Earth.
    if (jobMode_ == JobMode::kNone) {
        outlets_.ShowMessage(messages::kNoJobChosen, messages::kDoneCaption);
        return;
    }
    const QString& outputPath = jobMode_ == JobMode::kPackage ? packagePath_ : earthPath_;
    if (pointListPath_.isEmpty() || outputPath.isEmpty()) {
        outlets_.ShowMessage(messages::kNoFileChosen, messages::kNoFileCaption);
        return;
    }
    jobRunning_ = true;
    {
        const CursorOverride busy(Qt::WaitCursor);
        // Nothing may pass through Qt's event loop: what escapes a job ends here, with its reason.
        try {
            RunChosenJob();
        } catch (...) {
            outlets_.ShowMessage(messages::kJobStopped +
                                     EscapedFailureReason(std::current_exception()) +
                                     messages::kOutputsKept,
                                 MessageKind::kError);
        }
    }
    // Exceptions from the job end in the handler above, so this line is reached after a failed job
    // too; left set, the flag would make closeEvent ignore every later close.
    jobRunning_ = false;
    if (closeHeldBack_) {
        closeHeldBack_ = false;
        // Ends exec() with Rejected, as the close box does, so InitInstance does not take its
        // Accepted branch.
        reject();
    }
}

// A GIS file's layers and count stay on the status line once its job has succeeded.
void CTarvelinDlg::RunChosenJob() {
    // Both paths are converted before the job starts, so the job reads no path member of the
    // dialog. The lambda below captures locals by reference and depends on RunOnJobThread
    // returning only when the job is over.
    const std::filesystem::path pointList = ToPath(pointListPath_);
    const bool packaging = jobMode_ == JobMode::kPackage;
    const std::filesystem::path output = ToPath(packaging ? packagePath_ : earthPath_);
    std::string pointsRead;
    const bool done = RunOnJobThread(outlets_, [&](Outlets& outlets) {
        const std::optional<PointInput> input = ReadPoints(pointList, outlets, pointsRead);
        if (!input) {
            return false;
        }
        return packaging ? packaging_->Run(outlets, *input, output)
                         : RunEarthJob(*input, output, outlets);
    });
    // The text is written again because the job may have put its own status over it; it is empty
    // when the input was not a copy.
    if (done && !pointsRead.empty()) {
        outlets_.SetStatus(pointsRead);
    }
    if (done && packaging && mapWindow_ != nullptr && mapWindow_->isVisible()) {
        // A package on show is read again; one the job made first is a new source to show.
        mapWindow_->Rewritten(output);
        ShowSourcesInMap();
    }
}

void CTarvelinDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CTarvelinDlg::OnMap() {
    if (mapWindow_ == nullptr) {
        mapWindow_ = new MapWindow(this);
        mapWindow_->setWindowIcon(windowIcon());
    }
    // The window is shown first, because ShowSourcesInMap returns at once while it is hidden.
    mapWindow_->ShowBeside(*this);
    ShowSourcesInMap(true);
}

// The chosen point list, and the package path when that file exists, to a map on show: a
// hidden one learns them when it is shown again.
void CTarvelinDlg::ShowSourcesInMap(bool readAgain) {
    if (mapWindow_ == nullptr || !mapWindow_->isVisible()) {
        return;
    }
    std::optional<std::filesystem::path> pointList;
    std::optional<std::filesystem::path> package;
    if (!pointListPath_.isEmpty()) {
        pointList = ToPath(pointListPath_);
    }
    // The error code keeps exists() from throwing, so a check that fails counts as a missing file.
    // The point list is passed on unchecked.
    if (std::error_code ignored;
        !packagePath_.isEmpty() && std::filesystem::exists(ToPath(packagePath_), ignored)) {
        package = ToPath(packagePath_);
    }
    mapWindow_->SetSources(pointList, package, readAgain);
}

void CTarvelinDlg::closeEvent(QCloseEvent* event) {
    // The event is ignored but remembered, and OnStart calls reject() once the job is over.
    // Several requests during one job count as one.
    if (jobRunning_) {
        closeHeldBack_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace tarvelin::ui

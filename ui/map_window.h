#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tarvelin::ui {

class MapCanvas;

// A window beside the dialog showing the map of the chosen point list or of the package, drawn
// by the same code as `tarvelin-cli map` on a thread of its own. Each file is read once when
// it is chosen; zooming, moving and resizing draw again from what was read.
class MapWindow : public QWidget {
    Q_OBJECT

  public:
    explicit MapWindow(QWidget* parent = nullptr);

    // The files it can show. A file that differs from the one given before is shown, the
    // point list first; else what is on show stays while it is still given, read again only
    // when `readAgain` says so; else the point list is shown when there is one. Neither: the
    // window says that no file is chosen.
    void SetSources(const std::optional<std::filesystem::path>& pointList,
                    const std::optional<std::filesystem::path>& package, bool readAgain);
    // `path` was written anew: read again if it is on show.
    void Rewritten(const std::filesystem::path& path);
    // Shown; when it was not on show, beside where `anchor` is now and within the screen.
    void ShowBeside(const QWidget& anchor);

  protected:
    // A file still being read is given up: what the window shows is read again when it is
    // opened again.
    void closeEvent(QCloseEvent* event) override;

  signals:
    // A picture, or the reason there is none, is on show.
    void Drawn();

  private:
    void ShowChoice(int index);
    void ShowDrawn(const QString& error);
    void ShowNotice(const QString& text);
    void ChooseBackground(int index);
    void UseTiles();

    std::optional<std::filesystem::path> sources_[2];  // point list, package
    QComboBox* shows_;
    QComboBox* background_;  // built-in coastlines, tile server, tile file
    QLineEdit* tilesFrom_;   // the server's address or the file, for a background of tiles
    MapCanvas* canvas_;
    QLabel* notice_;  // shown instead of the map: no file chosen, or why it cannot be drawn
    QLabel* point_;   // the fields of the point under the pointer
};

}  // namespace tarvelin::ui

#pragma once

#include <QImage>
#include <QLabel>
#include <QSize>
#include <QWidget>
#include <filesystem>
#include <optional>

#include "mapping/world_basemap.h"

namespace tarvelin::ui {

// A window beside the dialog showing the map of one point list or package, drawn by the same
// code as `tarvelin-cli map` and drawn again for each new size. The file is read afresh each
// time, so the window shows it as it is now; drawing is synchronous, like the jobs.
class MapWindow : public QWidget {
    Q_OBJECT

  public:
    explicit MapWindow(QWidget* parent = nullptr);

    // Nothing: the window says that no file is chosen.
    void SetSource(const std::optional<std::filesystem::path>& source);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Render();
    void ShowNotice(const QString& text);

    std::optional<std::filesystem::path> source_;
    QImage picture_;
    QSize renderedFor_;
    WorldBasemap world_{WorldBasemap::InstalledFolder()};
    QLabel* notice_;  // shown instead of a picture: no file chosen, or why it cannot be drawn
};

}  // namespace tarvelin::ui

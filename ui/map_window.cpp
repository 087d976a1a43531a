/*
 * Lets the user choose which of two files the map shows and what lies under it, and passes both
 * choices to the canvas. An entry's index in `shows_` is also its index in `sources_`.
 * ShowChoice() is the way a file reaches the canvas, whether the user, SetSources() or Rewritten()
 * asks for it; the canvas answers with its own Drawn signal, which ShowDrawn() passes on. The
 * canvas and the notice take turns in one place of the layout.
 */
#include "ui/map_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "tiles/tile_cache.h"
#include "tiles/tile_source.h"
#include "ui/map_canvas.h"
#include "ui/messages.h"
#include "ui/window_placement.h"

namespace tarvelin::ui {

namespace {

constexpr QSize kFirstSize(960, 600);
constexpr QSize kSmallestSize(480, 320);

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

MapWindow::MapWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      shows_(new QComboBox(this)),
      background_(new QComboBox(this)),
      tilesFrom_(new QLineEdit(this)),
      canvas_(new MapCanvas(this)),
      notice_(new QLabel(this)),
      point_(new QLabel(this)) {
    setObjectName(QStringLiteral("mapWindow"));
    shows_->setObjectName(QStringLiteral("mapShows"));
    shows_->addItem(QString::fromUtf8(messages::kMapPointList));
    shows_->addItem(QString::fromUtf8(messages::kMapPackage));
    background_->setObjectName(QStringLiteral("mapBackground"));
    // ChooseBackground() and UseTiles() count by this order: 0 coastlines, 1 server, 2 file.
    for (const char* item :
         {messages::kMapCoastlines, messages::kMapTileServer, messages::kMapTileFile}) {
        background_->addItem(QString::fromUtf8(item));
    }
    tilesFrom_->setObjectName(QStringLiteral("mapTilesFrom"));
    tilesFrom_->setMinimumWidth(320);
    tilesFrom_->hide();
    auto* fit = new QPushButton(QString::fromUtf8(messages::kMapFit), this);
    fit->setObjectName(QStringLiteral("mapFit"));
    notice_->setObjectName(QStringLiteral("mapNotice"));
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setWordWrap(true);
    notice_->setMargin(24);
    notice_->hide();
    point_->setObjectName(QStringLiteral("mapPoint"));
    point_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    point_->setWordWrap(true);
    point_->setText(QString::fromUtf8(messages::kMapHint));

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QString::fromUtf8(messages::kMapShows), this));
    bar->addWidget(shows_);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QString::fromUtf8(messages::kMapBackground), this));
    bar->addWidget(background_);
    bar->addWidget(tilesFrom_, 1);
    // Takes the spare width while the tiles' field is hidden, which keeps the button at the right
    // edge.
    bar->addStretch();
    bar->addWidget(fit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(canvas_, 1);
    layout->addWidget(notice_, 1);
    layout->addWidget(point_);

    // The signal comes from the user's choice and not from setCurrentIndex(), so ShowChoice() does
    // not set itself off. Choosing the same entry again also sends it, and reads the file anew.
    connect(shows_, &QComboBox::activated, this, &MapWindow::ShowChoice);
    connect(fit, &QPushButton::clicked, canvas_, &MapCanvas::Fit);
    connect(background_, &QComboBox::activated, this, &MapWindow::ChooseBackground);
    connect(tilesFrom_, &QLineEdit::returnPressed, this, &MapWindow::UseTiles);
    // Anywhere in the window, the chooser's own use of Home included.
    auto* fitKeys = new QAction(this);
    fitKeys->setShortcuts({QKeySequence(Qt::Key_Home), QKeySequence(Qt::Key_F)});
    connect(fitKeys, &QAction::triggered, canvas_, &MapCanvas::Fit);
    addAction(fitKeys);
    connect(canvas_, &MapCanvas::Drawn, this, &MapWindow::ShowDrawn);
    connect(canvas_, &MapCanvas::PointNamed, this, [this](const QString& text) {
        point_->setText(text.isEmpty() ? QString::fromUtf8(messages::kMapHint) : text);
    });
    setWindowTitle(QString::fromUtf8(messages::kMapAction));
    setMinimumSize(kSmallestSize);
    resize(kFirstSize);
}

void MapWindow::SetSources(const std::optional<std::filesystem::path>& pointList,
                           const std::optional<std::filesystem::path>& package, bool readAgain) {
    const int shown = shows_->currentIndex();
    // These comparisons need the old `sources_`, so they come before the assignments. With list a
    // and package p known and p on show, giving a and p again changes nothing, b and p shows b,
    // and a alone shows a.
    const bool kept =
        sources_[shown].has_value() && sources_[shown] == (shown == 0 ? pointList : package);
    const bool newList = pointList && pointList != sources_[0];
    const bool newPackage = package && package != sources_[1];
    sources_[0] = pointList;
    sources_[1] = package;
    // The cast holds because a combo box uses a standard item model unless it is given another;
    // that model is what allows a single entry to be greyed out.
    auto* items = qobject_cast<QStandardItemModel*>(shows_->model());
    for (int index = 0; index < 2; ++index) {
        items->item(index)->setEnabled(sources_[index].has_value());
        shows_->setItemData(index, sources_[index] ? PathText(*sources_[index]) : QString(),
                            Qt::ToolTipRole);
    }
    if (newList || newPackage) {
        ShowChoice(newList ? 0 : 1);
    } else if (!kept || readAgain) {
        // Neither file is new here. If the one on show was withdrawn, the other takes its place;
        // with neither left, entry 0 is chosen and its missing file brings up the notice.
        ShowChoice(kept ? shown : (pointList || !package ? 0 : 1));
    }
}

void MapWindow::Rewritten(const std::filesystem::path& path) {
    const int shown = shows_->currentIndex();
    // An entry without a file equals no path. A rewritten file that is not on show needs nothing,
    // as choosing its entry reads it then.
    if (sources_[shown] == path) {
        ShowChoice(shown);
    }
}

void MapWindow::ShowChoice(int index) {
    shows_->setCurrentIndex(index);
    if (!sources_[index]) {
        ShowNotice(QString::fromUtf8(messages::kMapNoFile));
        // The canvas is not asked for a picture here, so no answer of its own would set off the
        // signal.
        emit Drawn();
        return;
    }
    notice_->hide();
    canvas_->show();
    canvas_->SetSource(*sources_[index]);
    point_->setText(QString::fromUtf8(messages::kMapReading));
}

void MapWindow::ShowDrawn(const QString& error) {
    if (!error.isEmpty()) {
        ShowNotice(error);
    }
    // Only the reading text is replaced, so a point's fields or a message about tiles that came
    // meanwhile stay.
    if (point_->text() == QString::fromUtf8(messages::kMapReading)) {
        point_->setText(QString::fromUtf8(messages::kMapHint));
    }
    emit Drawn();
}

void MapWindow::ShowNotice(const QString& text) {
    notice_->setText(text);
    canvas_->hide();
    notice_->show();
}

// Nothing is fetched until the user names a server: a tile choice first asks where from.
void MapWindow::ChooseBackground(int index) {
    if (index == 0) {
        tilesFrom_->hide();
        canvas_->SetTiles(nullptr);
        return;
    }
    tilesFrom_->clear();
    tilesFrom_->setPlaceholderText(
        QString::fromUtf8(index == 1 ? messages::kMapTileServerHint : messages::kMapTileFileHint));
    tilesFrom_->show();
    tilesFrom_->setFocus();
}

void MapWindow::UseTiles() {
    const std::string named = tilesFrom_->text().trimmed().toStdString();
    if (named.empty()) {
        return;
    }
    // A server named as a file, or a file as a server, is taken for what it is.
    Result<std::unique_ptr<tiles::TileSource>> source =
        tiles::OpenTileSource(named, std::nullopt, tiles::DefaultTileCacheFolder());
    if (!source) {
        // The map keeps the background it had, and the field keeps its text to be corrected.
        point_->setText(QString::fromStdString(source.Failure().Message()));
        return;
    }
    // Does not send activated, so ChooseBackground() does not run and clear the field.
    background_->setCurrentIndex(tiles::NamesTileServer(named) ? 1 : 2);
    canvas_->SetTiles(std::move(*source));
}

void MapWindow::closeEvent(QCloseEvent* event) {
    // Gives up only a read under way; points already held stay with the renderer.
    canvas_->StopReading();
    QWidget::closeEvent(event);
}

// A window already visible keeps its place and size and is only brought to the front.
void MapWindow::ShowBeside(const QWidget& anchor) {
    if (!isVisible()) {
        const QScreen* screen = anchor.screen();
        // The window's own frame is not known before it is first shown; the anchor's stands for
        // it.
        const QWidget& framed =
            windowHandle() != nullptr ? static_cast<const QWidget&>(*this) : anchor;
        // What the frame adds to the content: an outer size of 964 by 634 around 960 by 600 gives
        // 4 by 34.
        const QSize frame = framed.frameGeometry().size() - framed.size();
        // No smaller than its controls need, which the window would grow to on showing.
        const QSize least = minimumSize().expandedTo(minimumSizeHint());
        // The place is worked out in outer sizes, but resize() takes the content's size, so the
        // frame is added here and taken off again below. move() takes the frame's corner and needs
        // no such correction.
        const QRect place = PlaceBeside(anchor.frameGeometry(), size() + frame, least + frame,
                                        screen->availableGeometry());
        resize(place.size() - frame);
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
}

}  // namespace tarvelin::ui

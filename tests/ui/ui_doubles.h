#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/file_chooser.h"
#include "ui/message_presenter.h"

namespace tarvelin::test {

// Answers every message at once and keeps it as "caption | text", so a test compares the
// whole sequence a user would have read.
class RecordingPresenter : public ui::MessagePresenter {
  public:
    void Present(QWidget* owner, const QString& text, const QString& caption) override;

    QStringList shown;
    // Runs while the message is "on screen", before it is dismissed.
    std::function<void()> whilePresented;
};

QString Shown(const QString& caption, const QString& text);

// Gives the scripted answers in order (nothing means Cancel) and keeps every request.
class ScriptedChooser : public ui::FileChooser {
  public:
    std::optional<QString> Choose(const ui::FileRequest& request) override;
    void StartIn(const QString& folder) override { startFolder = folder; }

    std::deque<std::optional<QString>> answers;
    std::vector<ui::FileRequest> requests;
    QString startFolder;
};

}  // namespace tarvelin::test

#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace tarvelin::ui {

// What a file dialog is asked to show. Both kinds accept a name that does not exist yet.
struct FileRequest {
    enum class Kind { kOpen, kSave };

    Kind kind = Kind::kOpen;
    QWidget* owner = nullptr;  // none: the file dialog is a window of its own
    QString title;             // empty: the platform's own ("Open", "Save As")
    QString filter;            // in Qt's form
    QString defaultSuffix;     // added to a name typed without one
};

// The seam for file dialogs, so that tests can answer them.
class FileChooser {
  public:
    virtual ~FileChooser() = default;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> Choose(const FileRequest& request) = 0;
};

class DialogFileChooser : public FileChooser {
  public:
    std::optional<QString> Choose(const FileRequest& request) override;
};

}  // namespace tarvelin::ui

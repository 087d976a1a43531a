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
    // In Qt's form, "Text (*.txt) (*.txt);;All files (*.*) (*)": each description as the user
    // reads it, then the patterns Qt matches. A name typed without a suffix gets the suffix of
    // the chosen type's first pattern ("*.txt"); a type that matches every name ("*") adds none.
    QString filter;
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

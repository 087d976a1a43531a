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
    // The folder the next file dialog opens in, until a choice is made elsewhere. A chooser
    // that answers without a dialog has no use for it.
    virtual void StartIn(const QString& /*folder*/) {}
};

// Each dialog opens in the folder of the last choice; before any, in the folder StartIn
// named, else where Qt opens it (the current folder).
class DialogFileChooser : public FileChooser {
  public:
    std::optional<QString> Choose(const FileRequest& request) override;
    void StartIn(const QString& folder) override { folder_ = folder; }

  private:
    QString folder_;
};

}  // namespace tarvelin::ui

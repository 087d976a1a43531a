/*
 * Stands in for the message boxes and file dialogs, so that tests run without a user: messages are
 * recorded, and file requests are answered from a queue.
 */
#include "tests/ui/ui_doubles.h"

#include <QTest>

namespace tarvelin::test {

void RecordingPresenter::Present(QWidget*, const QString& text, const QString& caption) {
    // Recorded before the hook runs, so the hook already finds this message in `shown`.
    shown.append(Shown(caption, text));
    if (whilePresented) {
        whilePresented();
    }
}

QString Shown(const QString& caption, const QString& text) { return caption + " | " + text; }

std::optional<QString> ScriptedChooser::Choose(const ui::FileRequest& request) {
    requests.push_back(request);
    if (answers.empty()) {
        // qFail marks the test as failed but returns, so the caller then sees a Cancel.
        QTest::qFail("a file dialog was opened that the test did not answer", __FILE__, __LINE__);
        return std::nullopt;
    }
    const std::optional<QString> answer = answers.front();
    answers.pop_front();
    // Returning the optional itself makes GCC 12 warn, wrongly, of an uninitialized QString.
    if (!answer) {
        return std::nullopt;
    }
    return *answer;
}

}  // namespace tarvelin::test

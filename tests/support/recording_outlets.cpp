#include "tests/support/recording_outlets.h"

namespace tarvelin::test {

void RecordingOutlets::SetStatus(const std::string& text) { statuses.push_back(text); }

void RecordingOutlets::SetProgress(int position) { positions.push_back(position); }

void RecordingOutlets::ShowMessage(const std::string& text,
                                   const std::optional<std::string>& caption) {
    messages.push_back({text, caption.value_or(kApplicationTitle)});
}

}  // namespace tarvelin::test

#include "tests/support/recording_outlets.h"

namespace tarvelin::test {

void RecordingOutlets::SetStatus(const std::string& text) {
    statuses.push_back(text);
    events.push_back("status: " + text);
}

void RecordingOutlets::SetProgress(int position) {
    positions.push_back(position);
    events.push_back("progress: " + std::to_string(position));
}

void RecordingOutlets::ShowMessage(const std::string& text,
                                   const std::optional<std::string>& caption) {
    messages.push_back({text, caption.value_or(kApplicationTitle)});
    events.push_back("message: " + text);
}

}  // namespace tarvelin::test

/*
 * Stores each call twice, in the lists for its kind and in one shared event list, so tests can
 * also compare the order between kinds.
 */
#include "tests/support/recording_outlets.h"

#include "jobs/messages.h"

namespace tarvelin::test {

void RecordingOutlets::SetStatus(const Text& text) {
    statuses.push_back(messages::DeviceWording(text));
    events.push_back("status: " + statuses.back());
}

void RecordingOutlets::SetProgress(int position) {
    positions.push_back(position);
    events.push_back("progress: " + std::to_string(position));
}

void RecordingOutlets::ShowMessage(const Text& text, MessageKind kind) {
    messages.push_back({tarvelin::messages::DeviceWording(text),
                        kind == MessageKind::kCompletion ? "info" : kApplicationTitle});
    kinds.push_back(kind);
    // The event holds only the text; caption and kind must be checked in their own lists.
    events.push_back("message: " + messages.back().text);
}

}  // namespace tarvelin::test

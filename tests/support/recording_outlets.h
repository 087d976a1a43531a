#pragma once

#include <string>
#include <vector>

#include "core/outlets.h"

namespace tarvelin::test {

// Keeps every call in order, so tests compare whole sequences of what a user would see.
class RecordingOutlets : public Outlets {
  public:
    // As the dialog words and captions it.
    struct Message {
        std::string text;
        std::string caption;  // "info" for a completion, kApplicationTitle otherwise
        bool operator==(const Message&) const = default;
    };

    void SetStatus(const Text& text) override;
    void SetProgress(int position) override;
    void ShowMessage(const Text& text, MessageKind kind) override;

    std::vector<std::string> statuses;
    std::vector<int> positions;
    std::vector<Message> messages;
    std::vector<MessageKind> kinds;  // of each message
    // Every call as "status: <text>", "progress: <position>" or "message: <text>", in order.
    std::vector<std::string> events;
};

}  // namespace tarvelin::test

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/outlets.h"

namespace tarvelin::test {

// Keeps every call in order, so tests compare whole sequences of what a user would see.
class RecordingOutlets : public Outlets {
  public:
    struct Message {
        std::string text;
        std::string caption;  // kApplicationTitle when the job named none
        bool operator==(const Message&) const = default;
    };

    void SetStatus(const std::string& text) override;
    void SetProgress(int position) override;
    void ShowMessage(const std::string& text,
                     const std::optional<std::string>& caption = std::nullopt) override;

    std::vector<std::string> statuses;
    std::vector<int> positions;
    std::vector<Message> messages;
    // Every call as "status: <text>", "progress: <position>" or "message: <text>", in order.
    std::vector<std::string> events;
};

}  // namespace tarvelin::test

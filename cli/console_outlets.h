#pragma once

#include "jobs/outlets.h"

namespace tarvelin::cli {

// Status texts and messages on standard error, completion messages (caption "info") on
// standard output, and a progress bar on standard error only when it is a terminal.
class ConsoleOutlets : public Outlets {
public:
    ConsoleOutlets();
    ~ConsoleOutlets() override;

    void SetStatus(const std::string& text) override;
    void SetProgress(int position) override;
    void ShowMessage(const std::string& text,
                     const std::optional<std::string>& caption = std::nullopt) override;

private:
    void EndBar();

    bool drawBar_;
    int shownPosition_ = -1;
};

}  // namespace tarvelin::cli

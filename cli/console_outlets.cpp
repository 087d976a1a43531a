#include "cli/console_outlets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tarvelin::cli {

namespace {
constexpr int kBarWidth = 40;
}

ConsoleOutlets::ConsoleOutlets(bool quiet)
    : quiet_(quiet), drawBar_(!quiet && isatty(STDERR_FILENO) == 1) {}

ConsoleOutlets::~ConsoleOutlets() { EndBar(); }

void ConsoleOutlets::SetStatus(const std::string& text) {
    if (quiet_) {
        return;
    }
    EndBar();
    std::fprintf(stderr, "%s\n", text.c_str());
}

void ConsoleOutlets::SetProgress(int position) {
    position = std::clamp(position, 0, 100);
    if (!drawBar_ || position == shownPosition_) {
        return;
    }
    shownPosition_ = position;
    const int filled = position * kBarWidth / 100;
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                 kBarWidth - filled, "", position);
    std::fflush(stderr);
}

void ConsoleOutlets::ShowMessage(const std::string& text,
                                 const std::optional<std::string>& caption) {
    EndBar();
    if (caption == "info") {
        if (quiet_) {
            return;
        }
        if (completionsToError_) {
            std::fprintf(stderr, "%s\n", text.c_str());
            return;
        }
        completions_.Write(text);
        completions_.Write("\n");
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool ConsoleOutlets::Close() {
    std::string error;
    if (!completions_.Close(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

void ConsoleOutlets::EndBar() {
    if (shownPosition_ >= 0) {
        std::fputc('\n', stderr);
        shownPosition_ = -1;
    }
}

}  // namespace tarvelin::cli

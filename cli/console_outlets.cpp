#include "cli/console_outlets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tarvelin::cli {

namespace {
constexpr int kBarWidth = 40;
}

ConsoleOutlets::ConsoleOutlets() : drawBar_(isatty(STDERR_FILENO) == 1) {}

ConsoleOutlets::~ConsoleOutlets() { EndBar(); }

void ConsoleOutlets::SetStatus(const std::string& text) {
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
    std::FILE* stream = caption == "info" ? stdout : stderr;
    std::fprintf(stream, "%s\n", text.c_str());
    std::fflush(stream);
}

void ConsoleOutlets::EndBar() {
    if (shownPosition_ >= 0) {
        std::fputc('\n', stderr);
        shownPosition_ = -1;
    }
}

}  // namespace tarvelin::cli

/*
 * Prints a job's status, progress and messages on the console and keeps the bar apart from the
 * text lines: shownPosition_ is -1 while no bar is drawn, and EndBar ends the bar's line before
 * other text is printed. Completion messages normally go through completions_, so Close must be
 * called to learn whether they arrived.
 */
#include "cli/console_outlets.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "cli/messages.h"

namespace tarvelin::cli {

namespace {
constexpr int kBarWidth = 40;
}

ConsoleOutlets::ConsoleOutlets(bool quiet)
    : quiet_(quiet), drawBar_(!quiet && isatty(STDERR_FILENO) == 1) {}

ConsoleOutlets::~ConsoleOutlets() { EndBar(); }

void ConsoleOutlets::SetStatus(const Text& text) {
    if (quiet_) {
        return;
    }
    EndBar();
    std::fprintf(stderr, "%s\n", messages::EnglishWording(text).c_str());
}

void ConsoleOutlets::SetProgress(int position) {
    position = std::clamp(position, 0, 100);
    if (!drawBar_ || position == shownPosition_) {
        return;
    }
    shownPosition_ = position;
    // Position 55 gives 55 * 40 / 100 = 22 marks and 18 spaces; kBarWidth must not exceed the
    // length of the literal below.
    const int filled = position * kBarWidth / 100;
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                 kBarWidth - filled, "", position);
    std::fflush(stderr);
}

void ConsoleOutlets::ShowMessage(const Text& text, MessageKind kind) {
    EndBar();
    // Warnings and errors get through even when quiet.
    if (quiet_ && (kind == MessageKind::kCompletion || kind == MessageKind::kNotice)) {
        return;
    }
    const std::string line = (kind == MessageKind::kWarning ? messages::kWarning : "") +
                             messages::EnglishWording(text) + "\n";
    if (kind == MessageKind::kCompletion && !completionsToError_) {
        completions_.Write(line);
        return;
    }
    std::fputs(line.c_str(), stderr);
}

bool ConsoleOutlets::Close() {
    if (Status closed = completions_.Close(); !closed) {
        ShowFailure(*this, closed);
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

#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace tarvelin::cli {

class Command;

// Exit statuses of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the job failed; the reason was printed
inline constexpr int kExitUsage = 2;
inline constexpr int kExitUnreadable = 3;  // check and diff: a list could not be read

// Prints an error or a warning on standard error, where every message goes that is not a
// command's report or completion.
inline void PrintMessage(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// Prints why the job failed and gives the failed job's exit status.
inline int Failed(const std::string& reason) {
    PrintMessage(reason);
    return kExitFailed;
}

// The exit status of a failure of any kind: a request that cannot be done as asked is wrong
// usage.
inline int FailureExitStatus(const Status& failure) {
    return failure.Kind() == MessageKind::kUsage ? kExitUsage : kExitFailed;
}

// Prints why it failed and gives the exit status.
inline int Failed(const Status& failure) {
    PrintMessage(failure.Message());
    return FailureExitStatus(failure);
}

// `words`, separated by single spaces, as lines of at most the width of the help texts (a word
// longer than that on a line of its own), broken at spaces, without a line end after the last.
std::string FilledText(std::string_view words);

// The program takes -q/--quiet before the command's name too, and it counts for the command
// then (Command::AddQuietFlag).
inline constexpr const char* kQuietHelp = "no status texts, progress bar or completion messages";

// Each makes its command, a subcommand of `app`.
std::unique_ptr<Command> MakeInitDbCommand(CLI::App& app);
std::unique_ptr<Command> MakePackageCommand(CLI::App& app);
std::unique_ptr<Command> MakeEarthCommand(CLI::App& app);
std::unique_ptr<Command> MakeCheckCommand(CLI::App& app);
std::unique_ptr<Command> MakeDumpCommand(CLI::App& app);
std::unique_ptr<Command> MakeImportCommand(CLI::App& app);
std::unique_ptr<Command> MakeExportCommand(CLI::App& app);
std::unique_ptr<Command> MakeMapCommand(CLI::App& app);
std::unique_ptr<Command> MakeMergeCommand(CLI::App& app);
std::unique_ptr<Command> MakeDiffCommand(CLI::App& app);
std::unique_ptr<Command> MakeFilterCommand(CLI::App& app);
std::unique_ptr<Command> MakeSplitCommand(CLI::App& app);

}  // namespace tarvelin::cli

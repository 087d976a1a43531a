#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace tarvelin::cli {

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

// The same for a failure of any kind: a request that cannot be done as asked is wrong usage.
inline int Failed(const Status& failure) {
    PrintMessage(failure.Message());
    return failure.Kind() == MessageKind::kUsage ? kExitUsage : kExitFailed;
}

// Ends the command's help with `about` (none when empty) and its examples, and adds the first
// example to the top-level help.
void DescribeCommand(CLI::App& command, const std::string& about,
                     const std::vector<std::string>& examples);

// `words`, separated by single spaces, as lines of at most the width of the help texts (a word
// longer than that on a line of its own), broken at spaces, without a line end after the last.
std::string FilledText(std::string_view words);

// Adds -q/--quiet, which every command has: no status texts, progress or completion messages;
// errors and warnings still go to standard error. The program takes the flag too, before the
// command's name (added first, with kQuietHelp), and it counts for the command then.
void AddQuietFlag(CLI::App& command, bool& quiet);
inline constexpr const char* kQuietHelp = "no status texts, progress bar or completion messages";

// Each adds its subcommand; when it runs, its exit status goes to `exitCode`.
void AddEarthCommand(CLI::App& app, int& exitCode);
void AddPackageCommand(CLI::App& app, int& exitCode);
void AddInitDbCommand(CLI::App& app, int& exitCode);
void AddDumpCommand(CLI::App& app, int& exitCode);
void AddCheckCommand(CLI::App& app, int& exitCode);
void AddImportCommand(CLI::App& app, int& exitCode);
void AddExportCommand(CLI::App& app, int& exitCode);
void AddMapCommand(CLI::App& app, int& exitCode);
void AddMergeCommand(CLI::App& app, int& exitCode);
void AddDiffCommand(CLI::App& app, int& exitCode);
void AddFilterCommand(CLI::App& app, int& exitCode);
void AddSplitCommand(CLI::App& app, int& exitCode);

}  // namespace tarvelin::cli

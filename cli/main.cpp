#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/command_suggestion.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/standard_output.h"
#include "core/version.h"
#include "jobs/front_end_steps.h"

namespace {

// The first word that is no option, where the command belongs, when it names no command: a
// clearer answer than the parser's list of unexpected arguments. Empty when there is none.
std::string UnknownCommandText(const CLI::App& app, int argc, char** argv) {
    std::vector<std::string> commands;
    for (const CLI::App* command : app.get_subcommands({})) {
        commands.push_back(command->get_name());
    }
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word.starts_with('-')) {
            continue;
        }
        if (std::find(commands.begin(), commands.end(), word) != commands.end()) {
            return "";
        }
        namespace messages = tarvelin::cli::messages;
        std::string text = messages::kNoCommandBefore + word + messages::kNoCommandAfter;
        if (const auto nearest = tarvelin::cli::NearestCommand(word, commands)) {
            text += messages::kDidYouMeanBefore + *nearest + messages::kDidYouMeanAfter;
        } else {
            text += ".";
        }
        return text + messages::kHelpListsCommands;
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit must show up as a failed write that is reported, not kill the process.
    std::signal(SIGXFSZ, SIG_IGN);

    CLI::App app{"Prepares GPS point lists for road-safety devices.", "tarvelin-cli"};
    app.require_subcommand(1);
    app.fallthrough(false);
    app.set_version_flag("--version", std::string("tarvelin-cli ") + tarvelin::kVersion);

    app.add_flag("-q,--quiet", tarvelin::cli::kQuietHelp);
    std::vector<std::unique_ptr<tarvelin::cli::Command>> commands;
    for (const auto make : {tarvelin::cli::MakeInitDbCommand, tarvelin::cli::MakePackageCommand,
                            tarvelin::cli::MakeEarthCommand, tarvelin::cli::MakeCheckCommand,
                            tarvelin::cli::MakeDumpCommand, tarvelin::cli::MakeImportCommand,
                            tarvelin::cli::MakeExportCommand, tarvelin::cli::MakeMapCommand,
                            tarvelin::cli::MakeMergeCommand, tarvelin::cli::MakeDiffCommand,
                            tarvelin::cli::MakeFilterCommand, tarvelin::cli::MakeSplitCommand}) {
        commands.push_back(make(app));
        commands.back()->AddQuietFlag();
    }

    // Called without a command: the usage, as any other wrong usage, on standard error.
    if (argc == 1) {
        std::fputs(app.help().c_str(), stderr);
        return tarvelin::cli::kExitUsage;
    }
    try {
        app.parse(argc, argv);
        for (const auto& command : commands) {
            if (command->Chosen()) {
                return command->Execute();
            }
        }
    } catch (const CLI::ParseError& e) {
        if (const std::string unknown = UnknownCommandText(app, argc, argv);
            e.get_exit_code() != 0 && !unknown.empty()) {
            tarvelin::cli::PrintMessage(unknown);
            return tarvelin::cli::kExitUsage;
        }
        std::ostringstream answer;
        const int code = app.exit(e, answer, std::cerr);
        // --help and --version answer on standard output: one that did not arrive is a failure.
        tarvelin::cli::StandardOutput out;
        out.Write(answer.str());
        if (tarvelin::Status closed = out.Close(); !closed) {
            return tarvelin::cli::Failed(closed);
        }
        return code == 0 ? tarvelin::cli::kExitOk : tarvelin::cli::kExitUsage;
    } catch (...) {
        // Unwinding has discarded every output still being written, so none is left half done.
        return tarvelin::cli::Failed(tarvelin::cli::messages::kStopped +
                                     tarvelin::EscapedFailureReason(std::current_exception()) +
                                     tarvelin::cli::messages::kOutputsKept);
    }
    return tarvelin::cli::kExitUsage;
}

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/commands.h"
#include "cli/standard_output.h"
#include "core/version.h"

int main(int argc, char** argv) {
    // A file-size limit must show up as a failed write that is reported, not kill the process.
    std::signal(SIGXFSZ, SIG_IGN);

    CLI::App app{"Prepares GPS point lists for road-safety devices.", "tarvelin-cli"};
    app.require_subcommand(1);
    app.fallthrough(false);
    app.set_version_flag("--version", std::string("tarvelin-cli ") + tarvelin::kVersion);

    int exitCode = tarvelin::cli::kExitOk;
    tarvelin::cli::AddInitDbCommand(app, exitCode);
    tarvelin::cli::AddPackageCommand(app, exitCode);
    tarvelin::cli::AddEarthCommand(app, exitCode);
    tarvelin::cli::AddCheckCommand(app, exitCode);
    tarvelin::cli::AddDumpCommand(app, exitCode);
    tarvelin::cli::AddImportCommand(app, exitCode);
    tarvelin::cli::AddExportCommand(app, exitCode);
    tarvelin::cli::AddMapCommand(app, exitCode);

    // Called without a command: the usage, as any other wrong usage, on standard error.
    if (argc == 1) {
        std::fputs(app.help().c_str(), stderr);
        return tarvelin::cli::kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream answer;
        const int code = app.exit(e, answer, std::cerr);
        // --help and --version answer on standard output: one that did not arrive is a failure.
        tarvelin::cli::StandardOutput out;
        out.Write(answer.str());
        if (std::string error; !out.Close(error)) {
            return tarvelin::cli::Failed(error);
        }
        return code == 0 ? tarvelin::cli::kExitOk : tarvelin::cli::kExitUsage;
    }
    return exitCode;
}

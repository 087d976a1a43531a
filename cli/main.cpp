#include <CLI/CLI.hpp>
#include <csignal>

#include "cli/commands.h"

int main(int argc, char** argv) {
    // A file-size limit must show up as a failed write that is reported, not kill the process.
    std::signal(SIGXFSZ, SIG_IGN);

    CLI::App app{"Prepares GPS point lists for road-safety devices.", "tarvelin-cli"};
    app.require_subcommand(1);
    app.fallthrough(false);

    int exitCode = tarvelin::cli::kExitOk;
    tarvelin::cli::AddEarthCommand(app, exitCode);
    tarvelin::cli::AddPackageCommand(app, exitCode);
    tarvelin::cli::AddInitDbCommand(app, exitCode);
    tarvelin::cli::AddDumpCommand(app, exitCode);
    tarvelin::cli::AddCheckCommand(app, exitCode);
    tarvelin::cli::AddImportCommand(app, exitCode);
    tarvelin::cli::AddExportCommand(app, exitCode);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? tarvelin::cli::kExitOk : tarvelin::cli::kExitUsage;
    }
    return exitCode;
}

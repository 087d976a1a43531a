/*
 * Puts the path of the tarvelin-cli fixed at compile time in front of the caller's arguments and
 * leaves the rest to RunProcess.
 */
#include "tests/support/run_cli.h"

namespace tarvelin::test {

const char* CliPath() { return TARVELIN_CLI_PATH; }

ProcessResult RunCli(const std::vector<std::string>& args,
                     const std::filesystem::path& workingDirectory,
                     std::chrono::microseconds killAfter) {
    std::vector<std::string> argv{CliPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, workingDirectory, killAfter);
}

}  // namespace tarvelin::test

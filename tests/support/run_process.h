#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvelin::test {

struct ProcessResult {
    int exitStatus = -1;  // the exit code, or 128 + the signal number when a signal ended it
    std::string out;
    std::string err;
};

// Runs `argv` (argv[0] is the program's path, no shell involved) with standard input from
// /dev/null, in `workingDirectory` when one is given, and waits for it. Both output streams
// are drained together, so a chatty child can never block on a full pipe. A non-zero
// `killAfter` sends SIGKILL once that much time has passed since the start, unless the child
// ended first.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::filesystem::path& workingDirectory = {},
                         std::chrono::microseconds killAfter = {});

}  // namespace tarvelin::test

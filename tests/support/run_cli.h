#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_process.h"

namespace tarvelin::test {

// The tarvelin-cli of this build.
const char* CliPath();

// Runs the built tarvelin-cli with `args`, as RunProcess does.
ProcessResult RunCli(const std::vector<std::string>& args,
                     const std::filesystem::path& workingDirectory = {},
                     std::chrono::microseconds killAfter = {});

}  // namespace tarvelin::test

#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "jobs/file_kinds.h"

namespace tarvelin::cli {

// Adds --force, which lets an output replace a file of another kind.
void AddForceFlag(CLI::App& command, bool& force);

// An output and the kind of file a command writes there.
struct KindOfOutput {
    std::filesystem::path path;
    FileKind kind;
};

// An existing output is replaced only by one of its own kind, so that swapped arguments cannot
// destroy the input the user meant; an empty file and none at all are replaced as always. Fails,
// naming the file, what it holds and the way out, unless `force`. An output that is one of the
// `inputs` is refused first as the job refuses it (CheckOutputs), which says more.
Status CheckReplacing(const std::vector<KindOfOutput>& outputs,
                      const std::vector<std::filesystem::path>& inputs, bool force);

// The failure for an output that holds `found` where `writing` (as its name says, "a GeoJSON
// file") would go.
Status RefuseReplacing(const std::filesystem::path& output, FileKind found,
                       std::string_view writing);

}  // namespace tarvelin::cli

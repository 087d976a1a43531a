#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"

namespace tarvelin {

// Where an output goes, with `-` and links read the way the kernel would read them for this
// user, so that no output lands somewhere the system itself would not let it.
struct OutputPlace {
    enum class Kind {
        kFile,            // a regular file (or none yet): replaced by rename
        kStream,          // a FIFO or character device: written in place
        kStandardOutput,  // `-`
    };
    Kind kind = Kind::kFile;
    // The file to replace or the node to write; "standard output" for `-`.
    std::filesystem::path path;

    bool IsStream() const { return kind != Kind::kFile; }
};

// The name that stands for standard output (or standard input, where a job reads).
inline constexpr const char* kStandardStreamName = "-";

// Resolves `given`. A link is followed only where the kernel's protected_symlinks rule lets this
// user follow it: the link is the user's own or the folder's owner's, or its folder is not
// sticky and world-writable. Refused, naming the file and the reason: such a link,
// a folder, any other node than a FIFO or a character device, and a file whose folder this
// user cannot write in. A folder is taken only with `folder` (a driver's dataset that is a
// folder, which its caller has recognised as one).
Status ResolveOutput(const std::filesystem::path& given, OutputPlace& place, bool folder = false);

// Every output resolves, and none is the same file (device and inode, through links) as one of
// the `inputs` or another output. Jobs call this before any work, so a refusal costs nothing.
Status CheckOutputs(const std::vector<std::filesystem::path>& outputs,
                    const std::vector<std::filesystem::path>& inputs, bool folder = false);

}  // namespace tarvelin

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"
#include "device/record_layout.h"
#include "io/output_file.h"

namespace tarvelin {

// The local date, read once at the start of an export.
PackageDate Today();

// Writes the main package file and its companion side by side. Both go through OutputFile and
// are placed as one FileSet, so nothing replaces an existing package until Commit() has
// finished both files, and no crash leaves a new main file beside an old companion.
class PackageWriter {
  public:
    // Checks the pair at `packagePath` before any work, as the only check of it: the package and
    // its companion are two files (CheckCompanion), and neither is one of `inputs` nor a place no
    // output may go (CheckOutputs). A failure names the file and the reason.
    Status Check(const std::filesystem::path& packagePath,
                 const std::vector<std::filesystem::path>& inputs);
    // Opens the pair Check() accepted.
    Status Open();
    // Check(packagePath, {}), then Open().
    Status Open(const std::filesystem::path& packagePath);
    void WriteHeaders(const PackageDate& date);
    void Write(const PackageRecord& record);
    // Writes the trailers and the filler, then puts both files in place. A failure names the
    // file and the reason, and neither target has then been touched.
    Status Commit() {
        if (Status finished = Finish(); !finished) {
            return finished;
        }
        return Place();
    }
    // Commit in two steps, for callers that must settle something else in between: Finish()
    // writes and syncs everything, and only Place() touches the targets.
    Status Finish();
    Status Place();
    // Drops both files; the targets stay as they were.
    void Abandon();

  private:
    std::filesystem::path checked_;  // the package path Check() accepted
    OutputFile main_;
    OutputFile companion_;
    std::uint8_t groupCounter_ = 0;
};

}  // namespace tarvelin

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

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
    bool Open(const std::filesystem::path& packagePath, std::string& error);
    void WriteHeaders(const PackageDate& date);
    void Write(const PackageRecord& record);
    // Writes the trailers and the filler, then puts both files in place. On failure `error`
    // names the file and the reason, and neither target has been touched.
    bool Commit(std::string& error) { return Finish(error) && Place(error); }
    // Commit in two steps, for callers that must settle something else in between: Finish()
    // writes and syncs everything, and only Place() touches the targets.
    bool Finish(std::string& error);
    bool Place(std::string& error);
    // Drops both files; the targets stay as they were.
    void Abandon();

  private:
    OutputFile main_;
    OutputFile companion_;
    std::uint8_t groupCounter_ = 0;
};

}  // namespace tarvelin

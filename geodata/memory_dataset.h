#pragma once

#include <filesystem>
#include <string>

#include "core/status.h"
#include "geodata/export_placement.h"

namespace tarvelin::geodata {

// A dataset GDAL writes in memory, then copied once into the files of a TemporaryDataset: for
// a driver that writes in small pieces with a seek before each (a shapefile), which costs a few
// system calls a feature on disk. Its files are freed as they are copied, and when it ends.
class MemoryDataset {
  public:
    explicit MemoryDataset(const TemporaryDataset& temporary);
    ~MemoryDataset();
    MemoryDataset(const MemoryDataset&) = delete;
    MemoryDataset& operator=(const MemoryDataset&) = delete;

    // The name GDAL is to create the dataset under.
    const std::string& Path() const { return path_; }
    // Writes each file into the temporary dataset's folder; a failure names `out` and the
    // reason when one cannot be written.
    Status CopyOut(const std::filesystem::path& out) const;

  private:
    const TemporaryDataset& temporary_;
    std::string folder_;
    std::string path_;
};

// Whether a shapefile exported from `source` (a package when `package`) is small enough to be
// written in memory first.
bool FitsInMemory(const std::filesystem::path& source, bool package);

}  // namespace tarvelin::geodata

#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/status.h"

namespace tarvelin::geodata {

// Where GDAL writes an export: hidden, beside the target, with the target's extension so that
// drivers which go by it behave as for the target itself. The dataset's files are those named
// `stem` plus nothing (a file, or a folder some drivers make) or plus an extension (a
// shapefile's .shx, .dbf, .prj ...); each takes the target's stem in place of `stem`. The
// folder is held open from the start, so that the files are found and removed where they are
// even when the folder was renamed meanwhile.
struct TemporaryDataset {
    explicit TemporaryDataset(const std::filesystem::path& out);
    ~TemporaryDataset();
    TemporaryDataset(const TemporaryDataset&) = delete;
    TemporaryDataset& operator=(const TemporaryDataset&) = delete;

    std::vector<std::filesystem::path> Files(std::error_code& failure) const;
    void Remove() const;
    // Whether the dataset is nothing but empty files (GDAL's FlatGeobuf writer without a
    // feature), which no reader opens.
    bool Empty() const;
    // Syncs the files, then places them over `out`'s as one FileSet; for a shapefile, the old
    // sidecars that the new set lacks go with it. A failure names `out` and the reason, and
    // the temporaries are then gone unless the set's record holds them for completion.
    Status Place(const std::filesystem::path& out, bool shapefile) const;

    std::filesystem::path folder;
    std::string stem;
    std::filesystem::path path;
    int folderFd;  // -1 when the folder could not be opened
};

}  // namespace tarvelin::geodata

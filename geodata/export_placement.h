#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/number_text.h"
#include "io/file_io.h"
#include "io/stale_temporaries.h"

namespace tarvelin::geodata {

namespace fs = std::filesystem;

// Where GDAL writes an export: hidden, beside the target, with the target's extension so that
// drivers which go by it behave as for the target itself. The dataset's files are those named
// `stem` plus nothing (a file, or a folder some drivers make) or plus an extension (a
// shapefile's .shx, .dbf, .prj ...); each takes the target's stem in place of `stem`.
struct TemporaryDataset {
    static constexpr std::string_view kTag = ".tarvelin-";

    explicit TemporaryDataset(const fs::path& out)
        : folder(FolderOf(out)),
          stem(TemporaryPrefix(out.stem().string(), kTag)
                   .append(DecimalText(std::int64_t{::getpid()}))),
          path(folder / (stem + out.extension().string())) {}

    std::vector<fs::path> Files(std::error_code& failure) const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder, failure)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(stem) &&
                (name.size() == stem.size() || name[stem.size()] == '.')) {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    void Remove() const {
        std::error_code ignored;
        for (const fs::path& file : Files(ignored)) {
            fs::remove_all(file, ignored);
        }
    }

    // Synced first, as every output is, so that a crash after the rename cannot leave a
    // target whose data never reached the disk.
    bool Place(const fs::path& out, std::string& error) const {
        std::error_code failure;
        const std::vector<fs::path> files = Files(failure);
        if (failure || files.empty()) {
            error = PathError("Cannot find what GDAL wrote for", out,
                              failure ? failure.message() : "no file");
            Remove();
            return false;
        }
        for (const fs::path& file : files) {
            if (const int errnum = SyncToDisk(file); errnum != 0) {
                error = FileError("Cannot write", out, errnum);
                Remove();
                return false;
            }
        }
        for (const fs::path& file : files) {
            const fs::path target =
                folder / (out.stem().string() + file.filename().string().substr(stem.size()));
            fs::rename(file, target, failure);
            if (failure) {
                error = PathError("Cannot rename to", target, failure.message());
                Remove();
                return false;
            }
        }
        return true;
    }

    fs::path folder;
    std::string stem;
    fs::path path;
};

// What an export killed before its rename left beside `out`: the files of a temporary dataset
// whose process is gone (or is this one, from an earlier failure).
inline void RemoveStaleTemporaries(const fs::path& out) {
    tarvelin::RemoveStaleTemporaries(
        FolderOf(out), TemporaryPrefix(out.stem().string(), TemporaryDataset::kTag),
        [](std::string_view rest) { return rest.empty() || rest.front() == '.'; });
}

}  // namespace tarvelin::geodata

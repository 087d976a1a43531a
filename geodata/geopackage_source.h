#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"

namespace tarvelin::geodata {

// A GeoPackage as GDAL may open it without any way to write into or beside it. SQLite writes
// even for a reader: a WAL-mode file gets -wal and -shm files made beside it, and GDAL, closing
// a read-only source that has a -wal beside it, opens it read-write to fold the log into it.
// So GDAL is given a name in a private folder of the temporary folder, whose -wal is never
// there: a link to the source, opened immutable when the source is in WAL mode with nothing
// pending (immutable reads the main file alone), or else plain read-only (a rollback-mode
// reader writes nothing, and reads a crashed writer's journal as the writer left it); and for a
// source with a pending -wal, whose content only SQLite's recovery reads, copies of the file
// and its -wal, which SQLite may then write at will.
class GeoPackageView {
  public:
    GeoPackageView() = default;
    GeoPackageView(const GeoPackageView&) = delete;
    GeoPackageView& operator=(const GeoPackageView&) = delete;
    // Removes the private folder. GDAL keeps what it opened open, so this may follow the open
    // at once, and a kill while the source is read leaves nothing behind.
    ~GeoPackageView();

    // Makes the view of the GeoPackage `absolute`; a failure names `shown` and the reason.
    Status Make(const std::filesystem::path& absolute, const std::filesystem::path& shown);
    // The name GDAL opens, and the open options it takes.
    const std::filesystem::path& Name() const { return name_; }
    const std::vector<std::string>& OpenOptions() const { return options_; }

  private:
    std::filesystem::path folder_;
    std::filesystem::path name_;
    std::vector<std::string> options_;
};

}  // namespace tarvelin::geodata

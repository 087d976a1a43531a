#pragma once

#include <filesystem>
#include <string>

#include "core/status.h"

namespace tarvelin::cli {

// GDAL opens its sources by name and may read them more than once, so `-` as a GIS source is
// first copied whole into a private file under the temporary directory, removed with this
// object.
class StandardInputCopy {
  public:
    StandardInputCopy() = default;
    StandardInputCopy(const StandardInputCopy&) = delete;
    StandardInputCopy& operator=(const StandardInputCopy&) = delete;
    ~StandardInputCopy();

    // Fails, naming the reason, when standard input could not be read or copied.
    Status Make();
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace tarvelin::cli

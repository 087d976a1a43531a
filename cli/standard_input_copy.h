#pragma once

#include <filesystem>

#include "core/status.h"
#include "io/temporary_file.h"

namespace tarvelin::cli {

// GDAL opens its sources by name and may read them more than once, so `-` as a GIS source is
// first copied whole into a nameless file under the temporary directory. Only the complete
// copy gets a name (the GIS reader, sandboxed, opens no descriptor of this process), one of
// this process's temporaries, removed with this object or, after a kill, by a later run.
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
    TemporaryFile copy_;
    std::filesystem::path path_;
};

}  // namespace tarvelin::cli

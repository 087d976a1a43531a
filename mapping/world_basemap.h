#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/status.h"
#include "mapping/polyline.h"

namespace tarvelin {

// One scale of the basemap shipped with the program (Natural Earth's land, coastlines and
// country borders; scripts/make-basemap writes the files). Coastlines and borders never cross
// the date line. A land ring that does runs on past 180 or -180 degrees and is to be filled
// once more 360 degrees over; one around a pole is closed along it.
struct BasemapLayers {
    std::vector<Polyline> land;
    std::vector<Polyline> coastlines;
    std::vector<Polyline> borders;
};

// Fails, naming the file and the reason, when it cannot be read or is not a basemap file.
Result<BasemapLayers> ReadBasemapLayers(const std::filesystem::path& path);

// The shipped basemap at the scale that suits a view, each scale read on first use and kept.
// Safe to use from several threads.
class WorldBasemap {
  public:
    // The folder beside the running program where the build and the installation put the files.
    static std::filesystem::path InstalledFolder();

    explicit WorldBasemap(std::filesystem::path folder);
    // The file of the scale that suits a view `lonSpan` degrees of longitude wide: 1:110 m for
    // views wider than kCoarseFrom, 1:10 m for those no wider than kFineUpTo, 1:50 m between.
    static const char* FileForSpan(double lonSpan);
    // The layers of that file, never null; fails when the file cannot be read.
    Result<const BasemapLayers*> ForSpan(double lonSpan);

    static constexpr double kCoarseFrom = 90;
    // A city, or the Map window zoomed in on one: where 1:50 m shows its steps of kilometres.
    static constexpr double kFineUpTo = 10;

  private:
    struct Scale {
        std::once_flag read;
        std::unique_ptr<BasemapLayers> layers;
        Status failure;
    };
    std::filesystem::path folder_;
    Scale scales_[3];  // in the order of kFiles: coarse to fine
};

}  // namespace tarvelin

#pragma once

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "geodata/percent_progress.h"

namespace tarvelin::geodata {

// Progress by features where every layer counts them without reading them, else by how far
// the file has been read (each layer reads it from its start), else none.
class ImportProgress {
  public:
    ImportProgress(const std::function<void(int)>& report, GDALDataset& dataset,
                   const std::vector<OGRLayer*>& layers);

    // The features that follow are those of the layer numbered `index` from 0.
    void AtLayer(std::size_t index) { layer_ = index; }

    void Feature(std::uint64_t number);

  private:
    std::uint64_t features_;
    std::uint64_t fileSize_;
    PercentProgress percent_;
    std::uint64_t layer_ = 0;
};

}  // namespace tarvelin::geodata

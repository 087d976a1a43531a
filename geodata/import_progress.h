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
    // Progress by how far a file of `fileSize` bytes that gives all its layers in one pass
    // has been read.
    ImportProgress(const std::function<void(int)>& report, std::uint64_t fileSize)
        : features_(0), fileSize_(fileSize), percent_(report, fileSize), onePass_(true) {}

    // The features that follow are those of the layer numbered `index` from 0.
    void AtLayer(std::size_t index) { layer_ = onePass_ ? 0 : index; }

    void Feature(std::uint64_t number);

  private:
    std::uint64_t features_;
    std::uint64_t fileSize_;
    PercentProgress percent_;
    std::uint64_t layer_ = 0;
    bool onePass_ = false;
};

}  // namespace tarvelin::geodata

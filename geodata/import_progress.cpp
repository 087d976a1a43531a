#include "geodata/import_progress.h"

#include <algorithm>

#include "geodata/read_watch.h"

namespace tarvelin::geodata {

namespace {

// The number of features of `layers`, or 0 where a driver would have to read a layer for it.
std::uint64_t FastFeatureCount(const std::vector<OGRLayer*>& layers) {
    std::uint64_t total = 0;
    for (OGRLayer* layer : layers) {
        const GIntBig count =
            layer->TestCapability(OLCFastFeatureCount) ? layer->GetFeatureCount(FALSE) : -1;
        if (count < 0) {
            return 0;
        }
        total += static_cast<std::uint64_t>(count);
    }
    return total;
}

// The size of the file `dataset` reads under the read watch; 0 where it is not watched.
std::uint64_t WatchedSize(GDALDataset& dataset) {
    VSIStatBufL info;
    if (!IsWatchedRead(dataset.GetDescription()) ||
        VSIStatL(dataset.GetDescription(), &info) != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace

ImportProgress::ImportProgress(const std::function<void(int)>& report, GDALDataset& dataset,
                               const std::vector<OGRLayer*>& layers)
    : features_(FastFeatureCount(layers)),
      fileSize_(features_ == 0 ? WatchedSize(dataset) : 0),
      percent_(report, features_ > 0 ? features_ : fileSize_ * layers.size()) {}

void ImportProgress::Feature(std::uint64_t number) {
    if (features_ > 0) {
        percent_.Done(number);
    } else if (fileSize_ > 0) {
        percent_.Done(layer_ * fileSize_ + std::min(WatchedReadPosition(), fileSize_));
    }
}

}  // namespace tarvelin::geodata

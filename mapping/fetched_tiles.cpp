/*
 * Want() gets a picture's tiles from the source into had_, dropping those of the call before;
 * Had() then only looks them up, so it has to follow Want().
 */
#include "mapping/fetched_tiles.h"

namespace tarvelin {

FetchedTiles::FetchedTiles(tiles::TileSource& source, Progress progress)
    : source_(source), progress_(std::move(progress)) {}

Status FetchedTiles::Want(const std::vector<tiles::TileKey>& keys) {
    std::size_t came = 0;
    had_.clear();
    firstFailure_.clear();
    wanted_ = keys.size();
    if (progress_ && !keys.empty()) {
        progress_(0, keys.size());
    }
    // Has to run before Get() returns: it counts in this call's `came`, and had_ is judged
    // straight after.
    source_.Get(keys, [&](const tiles::TileKey& key, Result<tiles::TileImage> image) {
        if (image) {
            had_[key] = std::make_shared<const tiles::TileImage>(std::move(*image));
        } else if (firstFailure_.empty()) {
            firstFailure_ = image.Failure().Message();
        }
        if (progress_) {
            progress_(++came, keys.size());
        }
    });
    if (had_.empty() && !keys.empty()) {
        return Status::Error("No tile could be had from \"" + source_.Name() +
                             "\": " + firstFailure_);
    }
    return {};
}

std::shared_ptr<const tiles::TileImage> FetchedTiles::Had(const tiles::TileKey& key) {
    const auto found = had_.find(key);
    // The shared pointer keeps an image alive after the next Want() clears had_.
    return found != had_.end() ? found->second : nullptr;
}

}  // namespace tarvelin

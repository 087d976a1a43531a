#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "mapping/tile_backdrop.h"
#include "tiles/tile_source.h"

namespace tarvelin {

// The tiles of one picture, all got before it is drawn: what a command draws under its map.
class FetchedTiles : public TileBackdrop {
  public:
    // Told how many tiles came, had or not, of how many, after each.
    using Progress = std::function<void(std::size_t came, std::size_t of)>;

    FetchedTiles(tiles::TileSource& source, Progress progress);

    int DeepestZoom() const override { return source_.DeepestZoom(); }
    std::string Attribution() const override { return source_.Attribution(); }
    // Gets every tile; fails only when none at all could be had, with the first reason.
    Status Want(const std::vector<tiles::TileKey>& keys) override;
    std::shared_ptr<const tiles::TileImage> Had(const tiles::TileKey& key) override;

    // Why the first tile that could not be had was not; empty when every tile came.
    const std::string& FirstFailure() const { return firstFailure_; }
    // Of the last Want(): how many tiles were asked, and how many did not come.
    std::size_t Wanted() const { return wanted_; }
    std::size_t Missing() const { return wanted_ - had_.size(); }

  private:
    tiles::TileSource& source_;
    Progress progress_;
    std::map<tiles::TileKey, std::shared_ptr<const tiles::TileImage>> had_;
    std::string firstFailure_;
    std::size_t wanted_ = 0;
};

}  // namespace tarvelin

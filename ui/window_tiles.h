#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "mapping/tile_backdrop.h"
#include "tiles/tile_source.h"

namespace tarvelin::ui {

// The Map window's tiles: Want() hands out at once what has come and leaves the rest to a
// thread of its own, which gets the tiles in view and one ring around them, gives up those
// that a newer view no longer shows, and calls `arrived` (on its own thread) after each tile
// that came. Tiles are kept in memory for the views that follow, up to a bound.
class WindowTiles : public TileBackdrop {
  public:
    WindowTiles(std::unique_ptr<tiles::TileSource> source, std::function<void()> arrived);
    ~WindowTiles() override;

    int DeepestZoom() const override { return source_->DeepestZoom(); }
    std::string Attribution() const override { return source_->Attribution(); }
    Status Want(const std::vector<tiles::TileKey>& keys) override;
    std::shared_ptr<const tiles::TileImage> Had(const tiles::TileKey& key) override;

  private:
    void Work();

    std::unique_ptr<tiles::TileSource> source_;
    std::function<void()> arrived_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<tiles::TileKey, std::shared_ptr<const tiles::TileImage>> had_;
    // When each tile that could not be had was last asked for: asked again by a view drawn a
    // while later, so that what was lost offline comes once the network is back.
    std::map<tiles::TileKey, std::chrono::steady_clock::time_point> failed_;
    std::vector<tiles::TileKey> wanted_;  // the newest view's, not yet taken by the thread
    std::set<tiles::TileKey> coming_;     // taken by the thread, not come yet
    bool quit_ = false;
    std::atomic<bool> superseded_{false};
    std::thread thread_;  // last, so that it starts once everything else is made
};

}  // namespace tarvelin::ui

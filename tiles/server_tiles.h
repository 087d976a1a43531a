#pragma once

#include <filesystem>
#include <optional>

#include "tiles/tile_cache.h"
#include "tiles/tile_fetcher.h"
#include "tiles/tile_source.h"

namespace tarvelin::tiles {

// A tile server's tiles: from the disk cache while the server's time for them lasts, else
// fetched and cached. A tile the server cannot give is taken from the cache after its time,
// which beats no tile offline.
class ServerTiles : public TileSource {
  public:
    ServerTiles(TileServer server, const std::optional<std::filesystem::path>& cacheFolder);

    void Get(const std::vector<TileKey>& keys, const Got& got,
             const std::atomic<bool>* stop) override;
    int DeepestZoom() const override { return kDeepestZoom; }
    const std::string& Attribution() const override { return server_.attribution; }
    const std::string& Name() const override { return server_.urlTemplate; }
    const std::string& Warning() const override { return cacheWarning_; }

  private:
    TileServer server_;
    std::optional<TileCache> cache_;
    TileFetcher fetcher_;
    std::string cacheWarning_;
};

}  // namespace tarvelin::tiles

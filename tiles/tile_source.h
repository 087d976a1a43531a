#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "tiles/tile_image.h"
#include "tiles/tile_server.h"

namespace tarvelin::tiles {

// Where a map's tiles come from: a tile server (through the disk cache) or an MBTiles file.
// One thread at a time may use a source.
class TileSource {
  public:
    using Got = std::function<void(const TileKey&, Result<TileImage>)>;

    virtual ~TileSource() = default;
    // Gets each of `keys`, calling `got` once for each on the calling thread as it comes (in any
    // order), with the tile or the reason it could not be had, until all came or `stop` (null:
    // never) is raised.
    virtual void Get(const std::vector<TileKey>& keys, const Got& got,
                     const std::atomic<bool>* stop = nullptr) = 0;
    // The deepest zoom it holds tiles of.
    virtual int DeepestZoom() const = 0;
    // The credit the map shows in its corner; may be empty.
    virtual const std::string& Attribution() const = 0;
    // The server's template or the file, for messages.
    virtual const std::string& Name() const = 0;
    // The first trouble that cost no tile (a cache that cannot be written); empty: none.
    virtual const std::string& Warning() const = 0;
};

// What --tiles names: a tile server's template (see ParseTileServer), cached in `cacheFolder`
// (none: not cached), or an MBTiles file. `attribution`: as the user gave it; none takes the
// server's default or the file's own. Fails naming the server or the file and the reason.
Result<std::unique_ptr<TileSource>> OpenTileSource(
    std::string_view named, const std::optional<std::string>& attribution,
    const std::optional<std::filesystem::path>& cacheFolder);

}  // namespace tarvelin::tiles

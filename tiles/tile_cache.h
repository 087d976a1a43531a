#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/status.h"
#include "tiles/tile_server.h"

namespace tarvelin::tiles {

// The folder every server's tiles are cached in: $XDG_CACHE_HOME/tarvelin/tiles, or
// ~/.cache/tarvelin/tiles where XDG_CACHE_HOME is unset or not absolute; none without a home.
std::optional<std::filesystem::path> DefaultTileCacheFolder();

inline constexpr std::uint64_t kDefaultCacheBytes = 500ull << 20;

// Tiles kept on disk as a server sent them, with the time until which the server allows them
// to be shown without asking again. Each server has a folder of its own under the root; the
// root as a whole is bounded, the tiles stored first leaving first. An entry is written to a
// temporary file and renamed into place, so a reader finds a whole tile or none; an entry that
// is not whole (cut short by a crash) is no entry.
class TileCache {
  public:
    TileCache(std::filesystem::path root, const TileServer& server,
              std::uint64_t maxBytes = kDefaultCacheBytes);

    struct Entry {
        std::string bytes;
        bool fresh = false;  // within the time the server gave
    };
    std::optional<Entry> Find(const TileKey& key) const;
    // Keeps `bytes` until `expires`; fails naming the file and the system's reason.
    Status Store(const TileKey& key, std::string_view bytes, std::time_t expires);

  private:
    std::filesystem::path PathOf(const TileKey& key) const;
    Status PrepareRoot();
    void Bound(std::uint64_t adding);

    std::filesystem::path root_;
    std::filesystem::path folder_;
    std::uint64_t maxBytes_;
    std::optional<std::uint64_t> used_;  // counted on the first Store()
};

}  // namespace tarvelin::tiles

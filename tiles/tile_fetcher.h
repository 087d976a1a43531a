#pragma once

#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "core/status.h"
#include "tiles/tile_server.h"

namespace tarvelin::tiles {

// What a server sent for a tile, and until when it may be shown without asking again (0: it
// may not be kept).
struct FetchedTile {
    std::string bytes;
    std::time_t expires = 0;
};

// The User-Agent every request carries: the program and its version.
std::string TileUserAgent();

// A polite client of a public tile server: at most two connections, kept open between tiles,
// http and https alone (redirects included), a bounded size and time per tile, and who asks
// in the User-Agent. A tile is had only from a 200 answer.
class TileFetcher {
  public:
    using Fetched = std::function<void(const TileKey&, Result<FetchedTile>)>;

    explicit TileFetcher(TileServer server);
    ~TileFetcher();
    TileFetcher(const TileFetcher&) = delete;
    TileFetcher& operator=(const TileFetcher&) = delete;

    // Calls `fetched` once for each key as its answer comes, until all came or `stop` (null:
    // never) is raised.
    void Fetch(const std::vector<TileKey>& keys, const Fetched& fetched,
               const std::atomic<bool>* stop);

  private:
    TileServer server_;
    void* multi_;  // CURLM, kept so that connections last from one Fetch() to the next
};

}  // namespace tarvelin::tiles

/*
 * Serves each tile from the disk cache while its entry is fresh and decodes, and sends the
 * remaining keys to the fetcher in one batch. Cached bytes that did not serve are kept aside until
 * the fetch answers, as a fallback if it fails. Without a cache folder, every key is fetched.
 */
#include "tiles/server_tiles.h"

#include <map>

namespace tarvelin::tiles {

ServerTiles::ServerTiles(TileServer server, const std::optional<std::filesystem::path>& cacheFolder)
    : server_(std::move(server)), fetcher_(server_) {
    if (cacheFolder) {
        cache_.emplace(*cacheFolder, server_);
    }
}

void ServerTiles::Get(const std::vector<TileKey>& keys, const Got& got,
                      const std::atomic<bool>* stop) {
    std::vector<TileKey> fetching;
    std::map<TileKey, std::string> stale;
    for (const TileKey& key : keys) {
        std::optional<TileCache::Entry> entry = cache_ ? cache_->Find(key) : std::nullopt;
        if (entry && entry->fresh) {
            if (Result<TileImage> image = DecodeTile(entry->bytes)) {
                got(key, std::move(image));
                continue;
            }
        }
        // This also takes a fresh entry that did not decode; as a fallback it fails again, and the
        // fetch error is then reported.
        if (entry) {
            stale.emplace(key, std::move(entry->bytes));
        }
        fetching.push_back(key);
    }
    // A cache that cannot be written costs speed, not tiles: its failure is no tile's.
    fetcher_.Fetch(
        fetching,
        [&](const TileKey& key, Result<FetchedTile> fetched) {
            if (!fetched) {
                if (const auto old = stale.find(key); old != stale.end()) {
                    if (Result<TileImage> image = DecodeTile(old->second)) {
                        got(key, std::move(image));
                        return;
                    }
                }
                got(key, fetched.Failure());
                return;
            }
            Result<TileImage> image = DecodeTile(fetched->bytes);
            if (!image) {
                got(key, Status::Error("tile " + server_.TileUrl(key) + ": " +
                                       image.Failure().Message()));
                return;
            }
            // Stored only after decoding, so bytes that are no image never enter the cache. An
            // expiry of zero or less means the tile is not kept.
            if (cache_ && fetched->expires > 0) {
                if (Status stored = cache_->Store(key, fetched->bytes, fetched->expires);
                    !stored && cacheWarning_.empty()) {
                    cacheWarning_ = stored.Message();
                }
            }
            got(key, std::move(image));
        },
        stop);
}

}  // namespace tarvelin::tiles

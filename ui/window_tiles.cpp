/*
 * Fetches map tiles on one background thread, so that drawing need not wait for them. Want works
 * out which tiles of a view and its ring are missing and leaves the list for Work, which passes it
 * to the source and stores each result, the images for Had to find. The mutex guards the lists and
 * maps both sides use, and superseded_ tells a running Get that its list is out of date.
 */
#include "ui/window_tiles.h"

#include <algorithm>

namespace tarvelin::ui {

namespace {

// About four screens of 256-pixel tiles.
constexpr std::size_t kTilesKept = 400;
constexpr std::chrono::seconds kAskAgainAfter{60};

// `keys` and the ring of tiles around them, within the world.
std::vector<tiles::TileKey> WithRing(const std::vector<tiles::TileKey>& keys) {
    // The zoom is read from the first key, so an empty list goes back as it is, and the other keys
    // must share that zoom.
    if (keys.empty()) {
        return keys;
    }
    const int z = keys.front().z;
    const std::int64_t last = (std::int64_t{1} << z) - 1;
    std::int64_t left = last;
    std::int64_t right = 0;
    std::int64_t top = last;
    std::int64_t bottom = 0;
    for (const tiles::TileKey& key : keys) {
        left = std::min<std::int64_t>(left, key.x);
        right = std::max<std::int64_t>(right, key.x);
        top = std::min<std::int64_t>(top, key.y);
        bottom = std::max<std::int64_t>(bottom, key.y);
    }
    std::vector<tiles::TileKey> ringed = keys;
    // The ring is clipped at the world's edge, without wrapping. At zoom 2, last is 3: a view of x
    // 1 to 2 and y 0 to 1 is widened to x 0 to 3 and y 0 to 2, which adds 8 tiles to its 4.
    for (std::int64_t y = std::max<std::int64_t>(top - 1, 0); y <= std::min(bottom + 1, last);
         ++y) {
        for (std::int64_t x = std::max<std::int64_t>(left - 1, 0); x <= std::min(right + 1, last);
             ++x) {
            if (x < left || x > right || y < top || y > bottom) {
                ringed.push_back({z, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});
            }
        }
    }
    return ringed;
}

}  // namespace

WindowTiles::WindowTiles(std::unique_ptr<tiles::TileSource> source, std::function<void()> arrived)
    : source_(std::move(source)), arrived_(std::move(arrived)), thread_([this] { Work(); }) {}

WindowTiles::~WindowTiles() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        superseded_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

Status WindowTiles::Want(const std::vector<tiles::TileKey>& keys) {
    {
        const std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        std::erase_if(failed_,
                      [&](const auto& entry) { return now - entry.second > kAskAgainAfter; });
        std::vector<tiles::TileKey> needed;
        for (const tiles::TileKey& key : WithRing(keys)) {
            if (!had_.contains(key) && !failed_.contains(key)) {
                needed.push_back(key);
            }
        }
        // What the thread is getting for an older view is given up for this one, unless this
        // one needs nothing else.
        if (!std::all_of(needed.begin(), needed.end(),
                         [&](const tiles::TileKey& key) { return coming_.contains(key); })) {
            // With B and C coming, a view that needs only C changes nothing; one that needs C and
            // D replaces the waiting list.
            wanted_ = std::move(needed);
            superseded_ = true;
        }
        // Only the view's own tiles survive, so the ring goes too; dropped tiles are asked for
        // again by a later Want.
        if (had_.size() > kTilesKept) {
            const std::set<tiles::TileKey> shown(keys.begin(), keys.end());
            std::erase_if(had_, [&](const auto& entry) { return !shown.contains(entry.first); });
        }
    }
    wake_.notify_all();
    return {};
}

std::shared_ptr<const tiles::TileImage> WindowTiles::Had(const tiles::TileKey& key) {
    const std::lock_guard lock(mutex_);
    const auto found = had_.find(key);
    return found != had_.end() ? found->second : nullptr;
}

void WindowTiles::Work() {
    for (;;) {
        std::vector<tiles::TileKey> keys;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || !wanted_.empty(); });
            if (quit_) {
                return;
            }
            keys.swap(wanted_);
            coming_ = std::set<tiles::TileKey>(keys.begin(), keys.end());
            // Cleared under the same lock as the swap, so a later Want or the destructor can set
            // it again without that being lost.
            superseded_ = false;
        }
        source_->Get(
            keys,
            [this](const tiles::TileKey& key, Result<tiles::TileImage> image) {
                {
                    const std::lock_guard lock(mutex_);
                    coming_.erase(key);
                    if (image) {
                        had_[key] = std::make_shared<const tiles::TileImage>(std::move(*image));
                    } else {
                        failed_[key] = std::chrono::steady_clock::now();
                    }
                }
                // Called outside the lock, so the callback can use Had or Want without deadlock; a
                // failed tile is announced too.
                arrived_();
            },
            &superseded_);
        const std::lock_guard lock(mutex_);
        // Keys that never came must not stay here, or Want would take them for still on their way.
        coming_.clear();
    }
}

}  // namespace tarvelin::ui

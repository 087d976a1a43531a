/*
 * Keeps fetched tiles on disk, one file per tile, under a folder per server and then zoom and
 * column. Store writes a head line with expiry and length before the bytes, and Find accepts an
 * entry only if both agree with what it reads. The first Store prepares the root and counts what
 * is there; from then on a running total decides when Bound must walk the folder and remove old
 * entries. The bound covers the root, so all servers share it.
 */
#include "tiles/tile_cache.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "tiles/tile_image.h"

namespace tarvelin::tiles {

namespace {

namespace fs = std::filesystem;

// An entry: this line, then the tile's bytes. The length tells a whole entry from a torn one.
constexpr std::string_view kEntryMark = "tarvelin-tile 1";
// Once over the bound, entries go until the cache is this share of it, so that the folder is
// not walked again at every tile.
constexpr double kBoundAfterPruning = 0.9;

// The server's folder: a digest of its template, which may hold any character.
std::string FolderName(const std::string& urlTemplate) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, urlTemplate.size(),
                  reinterpret_cast<const std::uint8_t*>(urlTemplate.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    // Half of the 32-byte digest is used, which gives a name of 32 hex digits.
    for (int i = 0; i < 16; ++i) {
        name += kHex[digest[i] >> 4];
        name += kHex[digest[i] & 15];
    }
    return name;
}

Status SystemFailure(const fs::path& path, std::string_view what, int error) {
    return Status::Error("Cannot " + std::string(what) + " the tile cache \"" + path.string() +
                         "\": " + std::strerror(error));
}

// Parses "MARK EXPIRES LENGTH\n"; none for anything else.
std::optional<std::pair<std::time_t, std::size_t>> ParseHead(std::string_view head) {
    if (head.substr(0, kEntryMark.size()) != kEntryMark) {
        return std::nullopt;
    }
    head.remove_prefix(kEntryMark.size());
    long long expires = 0;
    std::size_t length = 0;
    const char* end = head.data() + head.size();
    // The space is required so that a longer number does not pass for the mark: "tarvelin-tile 12"
    // starts with the mark too, but goes on with "2".
    if (head.empty() || head[0] != ' ') {
        return std::nullopt;
    }
    auto read = std::from_chars(head.data() + 1, end, expires);
    if (read.ec != std::errc() || read.ptr == end || *read.ptr != ' ') {
        return std::nullopt;
    }
    read = std::from_chars(read.ptr + 1, end, length);
    // The length must reach the end of the line. "tarvelin-tile 1 1700000000 5120" gives expiry
    // 1700000000 and length 5120; anything after 5120 voids the entry.
    if (read.ec != std::errc() || read.ptr != end) {
        return std::nullopt;
    }
    return std::pair{static_cast<std::time_t>(expires), length};
}

}  // namespace

std::optional<fs::path> DefaultTileCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative path is passed over, as it would put the cache in whatever folder the program was
    // started from.
    if (cache != nullptr && fs::path(cache).is_absolute()) {
        return fs::path(cache) / "tarvelin" / "tiles";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || !fs::path(home).is_absolute()) {
        return std::nullopt;
    }
    return fs::path(home) / ".cache" / "tarvelin" / "tiles";
}

// folder_ is built from root_, so the class must declare root_ first; members are initialized in
// the order of declaration.
TileCache::TileCache(fs::path root, const TileServer& server, std::uint64_t maxBytes)
    : root_(std::move(root)),
      folder_(root_ / FolderName(server.urlTemplate)),
      maxBytes_(maxBytes) {}

fs::path TileCache::PathOf(const TileKey& key) const {
    return folder_ / std::to_string(key.z) / std::to_string(key.x) /
           (std::to_string(key.y) + ".tile");
}

std::optional<TileCache::Entry> TileCache::Find(const TileKey& key) const {
    std::ifstream file(PathOf(key), std::ios::binary);
    std::string head;
    if (!file || !std::getline(file, head)) {
        return std::nullopt;
    }
    const auto parsed = ParseHead(head);
    // Checked before the resize, so that a damaged head cannot ask for a huge buffer.
    if (!parsed || parsed->second > kLargestTileBytes) {
        return std::nullopt;
    }
    Entry entry;
    entry.bytes.resize(parsed->second);
    // The bytes must fill the stated length and end the file there; a shorter or a longer file
    // counts as no entry.
    if (!file.read(entry.bytes.data(), static_cast<std::streamsize>(entry.bytes.size())) ||
        file.peek() != std::char_traits<char>::eof()) {
        return std::nullopt;
    }
    // An expired entry is still returned, marked as not fresh, and the caller decides whether to
    // use it.
    entry.fresh = std::time(nullptr) < parsed->first;
    return entry;
}

// The root is the user's own: made private, and refused when it is a link or another's.
Status TileCache::PrepareRoot() {
    std::error_code error;
    fs::create_directories(root_, error);
    if (error) {
        return SystemFailure(root_, "make", error.value());
    }
    struct stat status {};
    // lstat looks at the link itself and not at its target, so a link fails the folder test below.
    if (lstat(root_.c_str(), &status) != 0) {
        return SystemFailure(root_, "read", errno);
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != getuid()) {
        return Status::Error("The tile cache \"" + root_.string() +
                             "\" is not a folder of this user's own; no tile is kept there");
    }
    // 077 picks the rights of group and others: a folder with 0755 leaves 055, which is not zero,
    // and is set to 0700.
    if ((status.st_mode & 077) != 0 && chmod(root_.c_str(), 0700) != 0) {
        return SystemFailure(root_, "protect", errno);
    }
    return {};
}

// Removes the entries stored first until `adding` more bytes fit within the bound.
void TileCache::Bound(std::uint64_t adding) {
    struct Stored {
        fs::file_time_type written;
        std::uint64_t size;
        fs::path path;
    };
    std::vector<Stored> stored;
    std::uint64_t used = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(
             root_, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error)) {
            const std::uint64_t size = it->file_size(error);
            used += size;
            stored.push_back({it->last_write_time(error), size, it->path()});
        }
    }
    if (used + adding > maxBytes_) {
        std::sort(stored.begin(), stored.end(),
                  [](const Stored& a, const Stored& b) { return a.written < b.written; });
        // With a bound of 1000, 980 used and 50 to add, the sum of 1030 is over it, so the oldest
        // go until at most 850 remain: 850 + 50 is the goal of 900.
        const auto goal = static_cast<std::uint64_t>(maxBytes_ * kBoundAfterPruning);
        for (const Stored& entry : stored) {
            if (used + adding <= goal) {
                break;
            }
            // An entry that could not be removed still counts as used, and the next oldest is
            // tried.
            if (fs::remove(entry.path, error)) {
                used -= entry.size;
            }
        }
    }
    used_ = used;
}

Status TileCache::Store(const TileKey& key, std::string_view bytes, std::time_t expires) {
    // used_ stays empty until the root has passed its checks, so after a failure the next Store
    // tries them again.
    if (!used_) {
        if (Status prepared = PrepareRoot(); !prepared) {
            return prepared;
        }
        Bound(0);
    }
    const std::string head = std::string(kEntryMark) + " " +
                             std::to_string(static_cast<long long>(expires)) + " " +
                             std::to_string(bytes.size()) + "\n";
    const std::uint64_t size = head.size() + bytes.size();
    if (*used_ + size > maxBytes_) {
        Bound(size);
    }
    const fs::path target = PathOf(key);
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) {
        return SystemFailure(target.parent_path(), "make", error.value());
    }
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and replaces the entry in one step: a reader sees the old entry or the new one, never
    // half of it. mkstemp writes the real name into this string, which the rename and the unlink
    // then use.
    std::string temporary = (target.parent_path() / ".tile-XXXXXX").string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return SystemFailure(target, "write", errno);
    }
    const std::string entry = head + std::string(bytes);
    std::size_t written = 0;
    int failure = 0;
    while (written < entry.size() && failure == 0) {
        // write may take only part of the bytes, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        const ssize_t step = write(fd, entry.data() + written, entry.size() - written);
        if (step < 0 && errno != EINTR) {
            failure = errno;
        } else if (step > 0) {
            written += static_cast<std::size_t>(step);
        }
    }
    // close can report a write error that came late, so it counts as a failure too, unless an
    // earlier one is already held.
    if (close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && rename(temporary.c_str(), target.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        unlink(temporary.c_str());
        return SystemFailure(target, "write", failure);
    }
    *used_ += size;
    return {};
}

}  // namespace tarvelin::tiles

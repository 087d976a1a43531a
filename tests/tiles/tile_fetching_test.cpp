/*
 * Tests tile sources within the process: fetching over HTTP, the cache on disk and the opening of
 * MBTiles files. The HTTP tests start a TileHttpServer, open a source on it through Server and let
 * GetAll count the tiles that arrive. The paths the server recorded then tell fetched tiles from
 * cached ones, as a cached tile leaves no request. The cache's size limit and the refusal of
 * unsuitable files are tested without a server.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tests/support/tile_http_server.h"
#include "tests/tiles/tile_fixtures.h"
#include "tiles/tile_cache.h"
#include "tiles/tile_fetcher.h"
#include "tiles/tile_source.h"

namespace tarvelin::tiles {
namespace {

using test::TempDir;
using test::TileHttpServer;

// Zoom 5 has 2^5 = 32 columns, so `count` may be at most 32 if all keys are to name real tiles.
std::vector<TileKey> Row(int count) {
    std::vector<TileKey> keys;
    for (int x = 0; x < count; ++x) {
        keys.push_back({5, static_cast<std::uint32_t>(x), 3});
    }
    return keys;
}

// How many of `keys` came as images, and the first reason one did not.
std::pair<int, std::string> GetAll(TileSource& source, const std::vector<TileKey>& keys) {
    int had = 0;
    std::string reason;
    // The callback changes `had` and `reason` without a lock, so it counts on Get to make its
    // calls one at a time and to have made them all on return.
    source.Get(keys, [&](const TileKey&, Result<TileImage> image) {
        had += image ? 1 : 0;
        if (!image && reason.empty()) {
            reason = image.Failure().Message();
        }
    });
    return {had, reason};
}

// A second call with the same `server` and `dir` opens a new source over the cache folder the
// first one filled, as a later run of the program would.
std::unique_ptr<TileSource> Server(const TileHttpServer& server, const TempDir& dir) {
    Result<std::unique_ptr<TileSource>> source =
        OpenTileSource(server.Url("/{z}/{x}/{y}.png"), std::nullopt, dir / "cache");
    EXPECT_TRUE(source) << source.Failure().Message();
    return std::move(*source);
}

TEST(TileFetching, AsksAsTarvelinOverTwoConnectionsAtMost) {
    TempDir dir;
    TileHttpServer server([](const std::string& path) -> TileHttpServer::Answer {
        // Slow answers make requests overlap, so a fetcher that opened more than two connections
        // would show it in MostConnections(). With instant answers one connection might finish the
        // work before another was needed.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return {200, test::TilePng(*test::KeyOfPath(path), std::nullopt), ""};
    });
    const auto source = Server(server, dir);
    EXPECT_EQ(GetAll(*source, Row(12)).first, 12);
    EXPECT_EQ(server.Paths().size(), 12u);
    EXPECT_LE(server.MostConnections(), 2);
    for (const std::string& agent : server.UserAgents()) {
        EXPECT_EQ(agent, TileUserAgent());
    }
    EXPECT_EQ(TileUserAgent().rfind("tarvelin/", 0), 0u);
}

// A week where the server says nothing, what it says otherwise.
TEST(TileFetching, KeepsTilesForAsLongAsTheServerAllows) {
    const struct {
        std::string headers;
        bool askedAgain;
    } cases[] = {
        {"", false},
        {"Cache-Control: max-age=3600\r\n", false},
        {"Cache-Control: max-age=0\r\n", true},
        {"Cache-Control: no-store\r\n", true},
        {"Expires: Thu, 01 Jan 1970 00:00:00 GMT\r\n", true},
    };
    for (const auto& item : cases) {
        const std::string& headers = item.headers;
        const bool askedAgain = item.askedAgain;
        TempDir dir;
        // A lambda takes no structured binding in clang 14: a plain reference instead.
        const std::string& sent = headers;
        // The server's threads read `sent` through the reference. It belongs to `cases`, which
        // outlives the server, and the server's destructor joins those threads.
        TileHttpServer server([&sent](const std::string& path) -> TileHttpServer::Answer {
            return {200, test::TilePng(*test::KeyOfPath(path), std::nullopt), sent};
        });
        // Each source lasts for its one statement. The first round fills the cache and the second
        // wants the same three tiles: 3 requests in all when the cache may answer, 3 + 3 = 6 when
        // it may not.
        EXPECT_EQ(GetAll(*Server(server, dir), Row(3)).first, 3) << headers;
        EXPECT_EQ(GetAll(*Server(server, dir), Row(3)).first, 3) << headers;
        EXPECT_EQ(server.Paths().size(), askedAgain ? 6u : 3u) << headers;
    }
}

// Whatever the server sends that is no tile is a tile not had; an old tile of the cache
// stands in for it.
TEST(TileFetching, ABadAnswerIsATileNotHad) {
    // The third body starts with the PNG signature, so it is taken for a PNG and has to fail in
    // decoding. 5 << 20 bytes are 5 MB, above the limit of 4. The redirect points to a file on the
    // local disk, which must not be followed.
    const struct {
        TileHttpServer::Answer answer;
        std::string reason;
    } cases[] = {
        {{404, "gone", ""}, "answered 404"},
        {{200, "<html>not a tile</html>", ""}, "neither a PNG nor a JPEG"},
        {{200, "\x89PNG\r\n\x1a\nbroken", ""}, "broken PNG"},
        {{200, std::string(5 << 20, 'x'), ""}, "more than 4 MB"},
        {{302, "", "Location: file:///etc/passwd\r\n"}, "file"},
    };
    for (const auto& item : cases) {
        const TileHttpServer::Answer& answer = item.answer;
        const std::string& reason = item.reason;
        // A new folder for each case keeps the cache empty; a tile left from before would stand in
        // for the bad answer and make `had` 1.
        TempDir dir;
        const TileHttpServer::Answer& given = answer;
        TileHttpServer server([&given](const std::string&) { return given; });
        const auto [had, why] = GetAll(*Server(server, dir), Row(1));
        EXPECT_EQ(had, 0) << reason;
        EXPECT_NE(why.find(reason), std::string::npos) << why;
    }
    TempDir dir;
    // Atomic, since the test changes it while the server's threads may read it, and declared
    // before the server so that it outlives them.
    std::atomic<bool> up{true};
    TileHttpServer server([&up](const std::string& path) -> TileHttpServer::Answer {
        if (!up) {
            return {503, "", ""};
        }
        return {200, test::TilePng(*test::KeyOfPath(path), std::nullopt),
                "Cache-Control: max-age=0\r\n"};
    });
    // max-age=0 makes the stored tiles stale at once. The second call therefore has to ask, gets
    // 503 and must fall back on the stale copies; with a longer age it would succeed without
    // asking.
    EXPECT_EQ(GetAll(*Server(server, dir), Row(2)).first, 2);
    up = false;
    EXPECT_EQ(GetAll(*Server(server, dir), Row(2)).first, 2);
}

TEST(TileCache, TheTilesStoredFirstLeaveFirst) {
    TempDir dir;
    const TileServer server{"http://127.0.0.1/{z}/{x}/{y}.png", ""};
    TileCache cache(dir / "cache", server, 10000);
    // At 3000 bytes each, three tiles make 9000 and fit into the limit of 10000, while a fourth
    // would make 12000. Six stores must therefore push out at least the first three.
    const std::string tile(3000, 't');
    for (std::uint32_t x = 0; x < 6; ++x) {
        ASSERT_TRUE(cache.Store({4, x, 1}, tile, std::time(nullptr) + 60));
        // Sets the storing times apart, so that the order of age does not hang on the clock's
        // resolution.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::uint64_t used = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "cache")) {
        // Adds up every regular file, so whatever the cache writes beside the tiles counts towards
        // the limit too.
        used += entry.is_regular_file() ? entry.file_size() : 0;
    }
    EXPECT_LE(used, 10000u);
    EXPECT_FALSE(cache.Find({4, 0, 1}));
    ASSERT_TRUE(cache.Find({4, 5, 1}));
    EXPECT_EQ(cache.Find({4, 5, 1})->bytes, tile);
    EXPECT_TRUE(cache.Find({4, 5, 1})->fresh);
    // Group and others must have no access to the cache folder. The mask leaves set-id and sticky
    // bits out of the comparison.
    EXPECT_EQ(std::filesystem::status(dir / "cache").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST(MbtilesFile, RefusesWhatIsNoRasterTileFile) {
    TempDir dir;
    // The second file has no rows in its tiles table either, so its format has to be refused
    // before its emptiness is noticed.
    const struct {
        std::string schema;
        std::string reason;
    } cases[] = {
        {"CREATE TABLE other (a);", "not an MBTiles file"},
        {"CREATE TABLE tiles (zoom_level, tile_column, tile_row, tile_data);"
         "CREATE TABLE metadata (name, value); INSERT INTO metadata VALUES ('format', 'pbf');",
         "only raster tiles"},
        {"CREATE TABLE tiles (zoom_level, tile_column, tile_row, tile_data);", "holds no tiles"},
    };
    for (const auto& [schema, reason] : cases) {
        const auto file = dir / "t.mbtiles";
        // SQLite would open the file of the case before and add to it, and a second CREATE TABLE
        // tiles would fail.
        std::filesystem::remove(file);
        test::WriteMbtilesSchema(file, schema);
        const auto opened = OpenTileSource(file.string(), std::nullopt, std::nullopt);
        ASSERT_FALSE(opened) << reason;
        EXPECT_NE(opened.Failure().Message().find(reason), std::string::npos)
            << opened.Failure().Message();
    }
    test::WriteFile(dir / "text.mbtiles", "no database");
    EXPECT_FALSE(OpenTileSource((dir / "text.mbtiles").string(), std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace tarvelin::tiles

/*
 * Checks how ParseTileServer turns a URL template into a TileServer or a usage failure, and how
 * NamesTileServer tells a server from a file. What was parsed is seen through TileUrl and
 * attribution; a refusal is seen through the failure's kind and a fragment of its text.
 */
#include "tiles/tile_server.h"

#include <gtest/gtest.h>

namespace tarvelin::tiles {
namespace {

TEST(TileServer, FillsTheTileNumbersIn) {
    // The template names {z} twice, the second time in the query, so filling only the first would
    // leave k={z}. The key is zoom, x, y: 16 gives both the path's 16 and k=16.
    const Result<TileServer> server =
        ParseTileServer("https://tiles.example.net/{z}/{x}/{y}.png?k={z}");
    ASSERT_TRUE(server) << server.Failure().Message();
    EXPECT_EQ(server->TileUrl({16, 53212, 28432}),
              "https://tiles.example.net/16/53212/28432.png?k=16");
    EXPECT_EQ(server->attribution, "");
}

TEST(TileServer, CreditsOpenStreetMapUnlessTheUserGivesACredit) {
    // The second URL has another scheme, a subdomain and capitals in its host; the credit must
    // depend on none of these.
    for (const char* url : {"https://tile.openstreetmap.org/{z}/{x}/{y}.png",
                            "http://a.TILE.openstreetmap.org/{z}/{x}/{y}.png"}) {
        const Result<TileServer> server = ParseTileServer(url);
        ASSERT_TRUE(server) << url;
        EXPECT_EQ(server->attribution, "© OpenStreetMap contributors") << url;
    }
    // A credit passed as the second argument replaces the built-in one.
    EXPECT_EQ(
        ParseTileServer("https://tile.openstreetmap.org/{z}/{x}/{y}.png", "mine")->attribution,
        "mine");
    // A host that only ends in the name is somebody else's.
    EXPECT_EQ(ParseTileServer("https://notopenstreetmap.org/{z}/{x}/{y}.png")->attribution, "");
}

TEST(TileServer, RefusesWhatIsNoHttpTemplate) {
    const struct {
        const char* url;
        const char* reason;
    } cases[] = {
        {"file:///etc/{z}/{x}/{y}", "only http:// and https://"},
        {"ftp://example.net/{z}/{x}/{y}", "only http:// and https://"},
        {"gopher://example.net/{z}/{x}/{y}", "only http:// and https://"},
        {"example.net/{z}/{x}/{y}.png", "only http:// and https://"},
        {"https://example.net/{z}/{x}.png", "needs {z}, {x} and {y}"},
        {"https://{s}.example.net/{z}/{x}/{y}.png", "only {z}, {x} and {y}"},
        {"https://example.net/{z}/{x}/{-y}.png", "only {z}, {x} and {y}"},
        {"https://{z}.example.net/{z}/{x}/{y}.png", "after the host"},
        {"https://example.net/{z}/{x}/{y}.png x", "spaces and control characters"},
        {"https://example.net/{z}/{x}/{y}\n.png", "spaces and control characters"},
        {"https:///{z}/{x}/{y}.png", "no"},
    };
    for (const auto& [url, reason] : cases) {
        const Result<TileServer> server = ParseTileServer(url);
        ASSERT_FALSE(server) << url;
        EXPECT_EQ(server.Failure().Kind(), MessageKind::kUsage) << url;
        // Looking for a fragment leaves the rest of the wording free to change.
        EXPECT_NE(server.Failure().Message().find(reason), std::string::npos)
            << url << ": " << server.Failure().Message();
    }
}

TEST(TileServer, TellsAServerFromAFile) {
    // The scheme decides: the last path holds a {z} and still counts as a file.
    EXPECT_TRUE(NamesTileServer("http://127.0.0.1:8080/{z}/{x}/{y}.png"));
    EXPECT_FALSE(NamesTileServer("city.mbtiles"));
    EXPECT_FALSE(NamesTileServer("/maps/{z}.mbtiles"));
}

}  // namespace
}  // namespace tarvelin::tiles

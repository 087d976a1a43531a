/*
 * Runs the command-line tool's map command on tiles the tests control and checks the picture, the
 * messages and the exit status. MarkAt picks the tile and pixel of a place, the tile source paints
 * a magenta square centred there, and List writes the same place into the points file. FindMark
 * then looks for the square and the dot in the finished picture: where their centres agree, tiles
 * and points were placed alike. The server's record of paths shows which tiles the tool asked for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tile_http_server.h"
#include "tests/tiles/tile_fixtures.h"

namespace tarvelin {
namespace {

using test::FindMark;
using test::MarkAt;
using test::MarkedPlace;
using test::RunCli;
using test::TempDir;
using test::TileHttpServer;
using test::WriteFile;

// The tests' tiles come from their own server, and are cached in their own folder.
class TileBackgrounds : public testing::Test {
  protected:
    void SetUp() override {
        // A tile cached by an earlier run could be used without a request, and the checks on the
        // server's paths would then miss it.
        setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
        // A proxy named in the environment could take the requests meant for the loopback server.
        unsetenv("http_proxy");
        unsetenv("HTTP_PROXY");
    }

    // Serves the marked tile and plain ones at every other path of z/x/y.
    static TileHttpServer::Answering Marked(const MarkedPlace& mark) {
        // Holds its own copy of the mark, as the server's threads call this long after Marked has
        // returned.
        return [mark](const std::string& path) -> TileHttpServer::Answer {
            const auto key = test::KeyOfPath(path);
            if (!key) {
                return {404, "no tile", ""};
            }
            return {200, test::TilePng(*key, mark), ""};
        };
    }

    // The list: the marked place, and another that sets the view's span.
    std::string List(const MarkedPlace& mark, const std::string& other = "") {
        // std::to_string writes six decimals, so 113.91234 reaches the tool as 113.912340 and
        // still falls on the pixel that MarkAt computed.
        const std::string list = "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n1," + std::to_string(mark.lon) +
                                 "," + std::to_string(mark.lat) + ",1,60,0,0\n" + other;
        WriteFile(dir_ / "points.txt", list);
        return "points.txt";
    }

    TempDir dir_;
};

// At a city's zoom and at a continent's, the dot is drawn on the tile's marked pixel.
TEST_F(TileBackgrounds, APointLandsOnItsPixelOfTheTile) {
    // One point alone is expected to give zoom 16. The second case adds a point at longitude 0,
    // some 114 degrees to the west, and a view that holds both is expected to come down to zoom 3.
    const struct {
        int zoom;
        std::string other;  // a second point that widens the view to that zoom
        std::string width;
        std::string height;
    } cases[] = {
        {16, "", "1600", "900"},
        {3, "2,0.0,10.0,1,60,0,0\n", "1000", "700"},
    };
    for (const auto& [zoom, other, width, height] : cases) {
        const MarkedPlace mark = MarkAt(113.91234, 22.53217, zoom);
        TileHttpServer server(Marked(mark));
        const auto map = RunCli({"map", List(mark, other), "out.png", "--width", width, "--height",
                                 height, "--tiles", server.Url("/{z}/{x}/{y}.png")},
                                dir_.Path());
        ASSERT_EQ(map.exitStatus, 0) << map.err;
        // The tool chooses the zoom itself, while the mark exists at `zoom` alone; a request for
        // another zoom shows the wrong choice more plainly than a missing mark would. rfind from
        // position 0 compares just the start of the path.
        for (const std::string& path : server.Paths()) {
            EXPECT_EQ(path.rfind("/" + std::to_string(zoom) + "/", 0), 0u) << path;
        }
        const test::FoundMark found = FindMark(dir_ / "out.png");
        ASSERT_TRUE(found.found) << "zoom " << zoom;
        // MarkAt cuts the place down to a whole pixel and FindMark takes that pixel's centre, so
        // even a dot drawn exactly can be half a tile pixel away from the square's centre.
        EXPECT_NEAR(found.dotX, found.squareX, 1.0) << "zoom " << zoom;
        EXPECT_NEAR(found.dotY, found.squareY, 1.0) << "zoom " << zoom;
    }
}

TEST_F(TileBackgrounds, APointLandsOnItsPixelOfAnMbtilesFile) {
    const MarkedPlace mark = MarkAt(13.37654, 52.51627, 16);
    // The file has tiles at the mark's zoom and no other, so the square cannot come from a
    // different level.
    test::WriteMbtiles(dir_ / "city.mbtiles", mark);
    const auto map = RunCli({"map", List(mark), "out.png", "--tiles", "city.mbtiles"}, dir_.Path());
    ASSERT_EQ(map.exitStatus, 0) << map.err;
    const test::FoundMark found = FindMark(dir_ / "out.png");
    ASSERT_TRUE(found.found);
    EXPECT_NEAR(found.dotX, found.squareX, 1.0);
    EXPECT_NEAR(found.dotY, found.squareY, 1.0);
}

// Some tiles missing: the map is drawn, with one line saying how many; none at all: no map.
TEST_F(TileBackgrounds, SaysHowManyTilesCouldNotBeHadAndFailsOnlyWithoutAny) {
    const MarkedPlace mark = MarkAt(113.91234, 22.53217, 16);
    TileHttpServer some([mark](const std::string& path) -> TileHttpServer::Answer {
        const auto key = test::KeyOfPath(path);
        // Refuses even columns and serves odd ones, so a view at least two columns wide gets both
        // kinds.
        if (!key || key->x % 2 == 0) {
            return {404, "", ""};
        }
        return {200, test::TilePng(*key, mark), ""};
    });
    const auto drawn = RunCli(
        {"map", "-q", List(mark), "out.png", "--tiles", some.Url("/{z}/{x}/{y}.png")}, dir_.Path());
    EXPECT_EQ(drawn.exitStatus, 0) << drawn.err;
    std::size_t missing = 0;
    // Counts from the recorded requests, so the test need not know how many tiles the view takes.
    // It also means that each tile may be asked for just once: a repeated request would raise
    // these counts above those in the warning.
    for (const std::string& path : some.Paths()) {
        missing += test::KeyOfPath(path)->x % 2 == 0 ? 1 : 0;
    }
    const std::string says = "warning: " + std::to_string(missing) + " of " +
                             std::to_string(some.Paths().size()) +
                             " tiles could not be had, the coastlines are drawn there instead "
                             "(tile " +
                             some.Url("/16/");
    // The warning goes on with the column and row of one missing tile, which the test does not
    // predict, so the comparison stops after the zoom.
    EXPECT_EQ(drawn.err.substr(0, says.size()), says) << drawn.err;
    // With -q the warning is all that may stand on the error stream.
    EXPECT_EQ(std::count(drawn.err.begin(), drawn.err.end(), '\n'), 1) << drawn.err;
    EXPECT_NE(drawn.err.find(": the server answered 404)"), std::string::npos) << drawn.err;

    // Without this, the check below that a failed run leaves no picture would find the one just
    // drawn.
    std::filesystem::remove(dir_ / "out.png");
    TileHttpServer none([](const std::string&) { return TileHttpServer::Answer{500, "", ""}; });
    const auto failed = RunCli(
        {"map", List(mark), "out.png", "--tiles", none.Url("/{z}/{x}/{y}.png")}, dir_.Path());
    EXPECT_EQ(failed.exitStatus, 1);
    EXPECT_NE(failed.err.find("No tile could be had from \"" + none.Url("/{z}/{x}/{y}.png") +
                              "\": tile "),
              std::string::npos)
        << failed.err;
    EXPECT_NE(failed.err.find("the server answered 500"), std::string::npos) << failed.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.png"));
}

TEST_F(TileBackgrounds, RefusesWhatNamesNoTiles) {
    const MarkedPlace mark = MarkAt(113.91234, 22.53217, 16);
    // Options that are wrong as written end with status 2; a tile file that cannot be opened ends
    // with 1.
    const struct {
        std::vector<std::string> options;
        int exitStatus;
        std::string says;
    } cases[] = {
        {{"--tiles", "file:///{z}/{x}/{y}.png"}, 2, "only http:// and https://"},
        {{"--attribution", "me"}, 2, "--attribution requires --tiles"},
        {{"--tiles", "missing.mbtiles"}, 1, "Cannot open the tile file \"missing.mbtiles\""},
    };
    for (const auto& [options, exitStatus, says] : cases) {
        std::vector<std::string> args = {"map", List(mark), "out.png"};
        args.insert(args.end(), options.begin(), options.end());
        const auto map = RunCli(args, dir_.Path());
        EXPECT_EQ(map.exitStatus, exitStatus) << map.err;
        EXPECT_NE(map.err.find(says), std::string::npos) << map.err;
    }
}

}  // namespace
}  // namespace tarvelin

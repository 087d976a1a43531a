#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "tests/support/headless_browser.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tile_http_server.h"

namespace tarvelin {
namespace {

using test::HeadlessBrowser;
using test::LoopbackListener;
using test::ReadFile;
using test::RunCli;
using test::TempDir;
using test::WriteFile;

// Every text is a script, a comment or markup that would run or hide the rest of the page if
// it were pasted in as it stands; the last point lies where the 24 bits cannot hold it.
constexpr const char* kHostileList =
    "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n"
    "1,113.9,22.5,1,60,2,90\n"
    "</script><script>document.body.dataset.pwned='1'</script>,114.0,22.6,2,80,1,45\n"
    "<!--,114.1,22.7,3,50,0,0\n"
    "<img src=x onerror=document.body.dataset.pwned=2>,-74.0,40.7,1,60,1,10\n";

// The page as a browser on this machine opens it from disk, with every request it made.
class WebPageInBrowser : public ::testing::Test {
  protected:
    std::string MakePage(const std::string& name, const std::string& list,
                         const std::vector<std::string>& options = {}) {
        WriteFile(dir_ / name, list);
        std::vector<std::string> args = {"map", "-q", name, "page.html"};
        args.insert(args.end(), options.begin(), options.end());
        const auto made = RunCli(args, dir_.Path());
        EXPECT_EQ(made.exitStatus, 0) << made.err;
        return "file://" + (dir_ / "page.html").string();
    }

    void OpenShown(const std::string& url) {
        browser_.Open(url);
        browser_.WaitFor("document.getElementById('map').dataset.ready === 'true'");
    }

    int Markers() {
        return std::stoi(
            browser_.Evaluate("document.getElementById('map').dataset.markers").get<std::string>());
    }

    // Shows (lat, lon) at `zoom` and clicks there.
    void ClickAt(double lat, double lon, int zoom) {
        const std::string at = "[" + std::to_string(lat) + "," + std::to_string(lon) + "]";
        // A closed popup fades out before it leaves.
        browser_.Evaluate("tarvelinPage.map.closePopup(), true");
        browser_.WaitFor("document.querySelector('.leaflet-popup') === null");
        const auto spot = browser_.Evaluate(
            "new Promise(function (resolve) { var map = tarvelinPage.map; "
            "map.setView(" +
            at + ", " + std::to_string(zoom) +
            ", {animate: false}); requestAnimationFrame(function () { requestAnimationFrame("
            "function () { var p = map.latLngToContainerPoint(" +
            at + "); resolve([p.x, p.y]); }); }); })");
        browser_.Click(spot[0], spot[1]);
        browser_.WaitFor("document.querySelector('.leaflet-popup-content') !== null");
    }

    // The page asked for nothing but itself (and what starts with `also`), and nothing it
    // asked for was refused.
    void ExpectNoRequestButThePage(const std::string& url, const std::string& also = "data:") {
        for (const std::string& requested : browser_.RequestedUrls()) {
            EXPECT_TRUE(requested == url || requested.starts_with("data:") ||
                        requested.starts_with(also))
                << requested;
        }
        EXPECT_EQ(browser_.Errors(), std::vector<std::string>{});
    }

    TempDir dir_;
    LoopbackListener proxy_;
    HeadlessBrowser browser_{dir_ / "browser profile", proxy_.Port()};
};

TEST_F(WebPageInBrowser, ShowsEveryPointWithItsFieldsAndRunsNoTextOfTheList) {
    const std::string url = MakePage("hostile.txt", kHostileList);
    OpenShown(url);
    EXPECT_EQ(Markers(), 4);
    EXPECT_EQ(browser_.Evaluate("document.title"), "hostile.txt — 4 points");
    // Nothing of the list ran or became an element: the page's own five scripts, no image.
    EXPECT_EQ(browser_.Evaluate("document.body.dataset.pwned === undefined"), true);
    EXPECT_EQ(browser_.Evaluate("document.scripts.length"), 5);
    EXPECT_EQ(browser_.Evaluate("document.images.length"), 0);
    EXPECT_EQ(browser_.Evaluate("document.querySelector('.tarvelin-legend').textContent"),
              std::string("hostile.txt — 4 points"
                          "type 12"
                          "type 21"
                          "type 31"
                          "not in 24 bits1"
                          "flagged by check3"));

    const std::string shot = browser_.Screenshot();
    EXPECT_TRUE(shot.starts_with("\x89PNG\r\n\x1a\n"));
    std::filesystem::create_directories(TARVELIN_SCREENSHOT_DIR);
    WriteFile(std::filesystem::path(TARVELIN_SCREENSHOT_DIR) / "web-page.png", shot);

    ClickAt(22.6, 114.0, 14);
    EXPECT_EQ(browser_.Evaluate("document.querySelector('.leaflet-popup-content').textContent"),
              std::string("line 3"
                          "IDX</script><script>document.body.dataset.pwned='1'</script>"
                          "LON114.0"
                          "LAT22.6"
                          "TYPE2"
                          "SPEED80"
                          "DIR1"
                          "ANGLE45"
                          "flagged by check"));
    ClickAt(40.7, -74.0, 12);
    const std::string wrapped =
        browser_.Evaluate("document.querySelector('.leaflet-popup-content').textContent");
    EXPECT_TRUE(
        wrapped.starts_with("line 5IDX<img src=x onerror=document.body.dataset.pwned=2>LON-74.0"))
        << wrapped;
    EXPECT_EQ(browser_.Evaluate("document.body.dataset.pwned === undefined"), true);
    ExpectNoRequestButThePage(url);
}

// A type switched off in the legend leaves the map, as in the Map window, and comes back.
TEST_F(WebPageInBrowser, TheLegendSwitchesATypeOffAndOn) {
    OpenShown(MakePage("hostile.txt", kHostileList));
    const std::string typeOne = "document.querySelector('.tarvelin-legend input').click()";
    browser_.Evaluate(typeOne);
    EXPECT_EQ(Markers(), 2);
    browser_.Evaluate(typeOne);
    EXPECT_EQ(Markers(), 4);
}

// Beyond the marker limit the whole list is a density layer, and a view that holds few enough
// points shows them as markers.
TEST_F(WebPageInBrowser, ALargeListIsDensityUntilTheViewHoldsFewEnough) {
    std::string list = "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n";
    constexpr int kNearShenzhen = 150000;
    constexpr int kNearParis = 60000;
    for (int i = 0; i < kNearShenzhen + kNearParis; ++i) {
        const bool paris = i >= kNearShenzhen;
        const int step = i % 1000;
        list += std::to_string(i) + "," + (paris ? "2." : "113.") + std::to_string(100 + step / 2) +
                "," + (paris ? "48." : "22.") + std::to_string(100 + (i / 1000) % 500) + "," +
                std::to_string(i % 4) + ",60,1,0\n";
    }
    OpenShown(MakePage("large.txt", list));
    EXPECT_EQ(Markers(), 0);
    EXPECT_EQ(browser_.Evaluate("document.querySelector('.tarvelin-density') !== null"), true);
    EXPECT_NE(browser_.Evaluate("document.querySelector('.tarvelin-legend-density').textContent")
                  .get<std::string>()
                  .find("points per"),
              std::string::npos);
    browser_.Evaluate("tarvelinPage.map.setView([48.35, 2.35], 9, {animate: false}), true");
    EXPECT_EQ(Markers(), kNearParis);
    EXPECT_EQ(browser_.Evaluate("document.querySelector('.tarvelin-density') === null"), true);
}

// A plain tile of 256 x 256 pixels.
std::string TilePng() {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 256, 256), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                               cairo_destroy);
    cairo_set_source_rgb(context.get(), 0.8, 0.95, 0.8);
    cairo_paint(context.get());
    std::string png;
    cairo_surface_write_to_png_stream(
        surface.get(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    return png;
}

// With a tile server named, the page asks it (and nothing else) for the tiles of its view, and
// credits it with the user's text, shown as text.
TEST_F(WebPageInBrowser, ANamedTileServerGivesTheViewsTilesAndIsCredited) {
    const std::string tile = TilePng();
    test::TileHttpServer server([&tile](const std::string&) {
        return test::TileHttpServer::Answer{200, tile, "Content-Type: image/png\r\n"};
    });
    const std::string url = MakePage(
        "hostile.txt", kHostileList,
        {"--tiles", server.Url("/{z}/{x}/{y}.png"), "--attribution", "Tiles <b>here</b> & there"});
    OpenShown(url);
    browser_.WaitFor("document.querySelectorAll('img.leaflet-tile-loaded').length > 0");
    ASSERT_FALSE(server.Paths().empty());
    for (const std::string& path : server.Paths()) {
        EXPECT_TRUE(std::regex_match(path, std::regex("/[0-9]+/[0-9]+/[0-9]+\\.png"))) << path;
    }
    EXPECT_NE(
        browser_.Evaluate("document.querySelector('.leaflet-control-attribution').textContent")
            .get<std::string>()
            .find("Tiles <b>here</b> & there"),
        std::string::npos);
    ExpectNoRequestButThePage(url, server.Url("/"));
}

}  // namespace
}  // namespace tarvelin

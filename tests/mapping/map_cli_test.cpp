#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/mapping/picture.h"
#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

using test::FolderListing;
using test::ReadFile;
using test::RunCli;
using test::TempDir;
using test::WriteFile;

constexpr const char* kList = "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n1,113.9,22.5,1,60,2,90\n";

// Lines that check flags are drawn where the jobs would put them, so the map says how many and
// rings them: the picture differs from that of clean lines at the same places by the rings
// and the legend's line alone.
TEST(MapCommand, SaysAndRingsTheLinesCheckFlags) {
    TempDir dir;
    WriteFile(dir / "flagged.txt", std::string(kList) + ",,,,,,\n1e400,2,3,4,5,6,7\n");
    WriteFile(dir / "clean.txt", std::string(kList) + "2,0,0,0,0,1,0\n3,2,3,4,5,6,7\n");
    const auto flagged = RunCli({"map", "-q", "flagged.txt", "flagged.png"}, dir.Path());
    EXPECT_EQ(flagged.exitStatus, 0);
    EXPECT_EQ(flagged.err,
              "warning: check finds 2 lines of \"flagged.txt\" that the jobs would encode badly "
              "(ringed on the map); \"tarvelin-cli check flagged.txt\" lists them\n");
    const auto clean = RunCli({"map", "-q", "clean.txt", "clean.png"}, dir.Path());
    EXPECT_EQ(clean.exitStatus, 0);
    EXPECT_EQ(clean.err, "");
    EXPECT_NE(ReadFile(dir / "flagged.png"), ReadFile(dir / "clean.png"));
}

// The hint names the check as the map read the source, so that, run by a shell as printed, it
// reads the same points and lists what the map ringed.
TEST(MapCommand, TheHintedCheckReadsTheSourceAsTheMapDid) {
    TempDir dir;
    WriteFile(dir / "a road.kml",
              R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document>
<Placemark><ExtendedData><Data name="speed"><value>99999</value></Data></ExtendedData>
<LineString><coordinates>113.9,22.5 113.95,22.55</coordinates></LineString></Placemark>
<Placemark><ExtendedData><Data name="speed"><value>60</value></Data></ExtendedData>
<LineString><coordinates>114.9,22.5 114.95,22.55</coordinates></LineString></Placemark>
</Document></kml>
)");
    const auto map = RunCli({"map", "-q", "a road.kml", "m.png", "--vertices", "--where",
                             "speed = '99999'", "--speed", "speed", "--max-memory", "512"},
                            dir.Path());
    ASSERT_EQ(map.exitStatus, 0) << map.err;
    const std::string start = "\"tarvelin-cli ";
    const std::size_t from = map.err.find(start);
    const std::size_t to = map.err.find("\" lists them");
    ASSERT_NE(from, std::string::npos) << map.err;
    ASSERT_NE(to, std::string::npos) << map.err;
    const std::string hinted = map.err.substr(from + start.size(), to - from - start.size());
    EXPECT_EQ(hinted,
              "check 'a road.kml' --speed speed --where 'speed = '\\''99999'\\''' --max-memory "
              "512 --vertices");
    const auto check = test::RunProcess(
        {"/bin/sh", "-c", "exec '" + std::string(test::CliPath()) + "' " + hinted}, dir.Path());
    EXPECT_EQ(check.exitStatus, 1) << check.err;
    EXPECT_NE(
        check.out.find("a road.kml: 3 lines, 3 findings (2 wraps in 8 bits, 1 duplicate id)\n"),
        std::string::npos)
        << check.out;
}

TEST(MapCommand, WritesEachFormatByItsExtension) {
    TempDir dir;
    WriteFile(dir / "points.txt", kList);
    const struct {
        const char* name;
        std::string start;
    } cases[] = {
        {"map.png", "\x89PNG"},
        {"map.SVG", "<?xml"},
        {"map.pdf", "%PDF"},
    };
    for (const auto& [name, start] : cases) {
        SCOPED_TRACE(name);
        const auto result = RunCli({"map", (dir / "points.txt").string(), (dir / name).string(),
                                    "--width", "640", "--height", "480"});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        EXPECT_TRUE(ReadFile(dir / name).starts_with(start));
    }
    const test::Picture png(dir / "map.png");
    EXPECT_EQ(png.Width(), 640);
    EXPECT_EQ(png.Height(), 480);
    // SVG in CSS pixels; PDF at 96 pixels to the inch, so 640 x 480 pixels are 480 x 360 pt.
    EXPECT_NE(ReadFile(dir / "map.SVG").find(R"(width="640px" height="480px")"), std::string::npos);
    EXPECT_NE(ReadFile(dir / "map.pdf").find("/MediaBox [ 0 0 480 360 ]"), std::string::npos);
}

// Points in every hemisphere make a world view: the shipped basemap draws land and coasts
// unless told not to, and no ring or line crossing the date line (Fiji, Russia, Antarctica)
// is drawn across the open South Atlantic.
TEST(MapCommand, DrawsTheShippedBasemapUnlessToldNot) {
    TempDir dir;
    WriteFile(dir / "points.txt", "1,-179.0,-80.0,1,60,1,90\n2,179.0,80.0,1,60,1,90\n");
    const auto draw = [&](const std::string& name, std::vector<std::string> more) {
        std::vector<std::string> arguments = {"map", (dir / "points.txt").string(),
                                              (dir / name).string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const auto result = RunCli(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return test::Picture(dir / name);
    };
    const test::Picture world = draw("world.png", {});
    const test::Picture none = draw("none.png", {"--basemap", "none"});
    const MapView view(1600, 900, GeoBox{-179, -80, 179, 80});
    int differing = 0;
    for (int y = 0; y < 900; y += 3) {
        for (int x = 0; x < 1600; x += 3) {
            differing += world.At(x, y) == none.At(x, y) ? 0 : 1;
        }
    }
    EXPECT_GT(differing, 20000);
    // Open sea between 27 W and 21 W, 28 S and 5 S, clear of the graticule: one colour.
    const Rgb sea = world.At(static_cast<int>(view.X(-25)), static_cast<int>(view.Y(-15)));
    int other = 0;
    for (double lat = -28; lat <= -5; lat += 0.1) {
        for (double lon = -27; lon <= -21; lon += 0.25) {
            other += world.At(static_cast<int>(view.X(lon)), static_cast<int>(view.Y(lat))) == sea
                         ? 0
                         : 1;
        }
    }
    EXPECT_EQ(other, 0);
}

// A thumbnail has the size asked; where the legend, the title and the degree labels would not
// fit it is map alone: no white band and no legend box, nothing brighter than the plot's ground.
// At 300 pixels high the legend still fits beside the plot.
TEST(MapCommand, DrawsSmallPicturesWithoutWhatWouldNotFit) {
    TempDir dir;
    WriteFile(dir / "points.txt", kList);
    const auto draw = [&](const std::string& width, const std::string& height) {
        const auto png = dir / ("map-" + width + "x" + height + ".png");
        const auto result = RunCli({"map", (dir / "points.txt").string(), png.string(), "--width",
                                    width, "--height", height, "--basemap", "none"});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        return test::Picture(png);
    };
    const test::Picture thumbnail = draw("100", "100");
    ASSERT_TRUE(thumbnail.Loaded());
    EXPECT_EQ(thumbnail.Width(), 100);
    EXPECT_EQ(thumbnail.Height(), 100);
    int bright = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const Rgb pixel = thumbnail.At(x, y);
            bright += std::min({pixel.red, pixel.green, pixel.blue}) >= 253 ? 1 : 0;
        }
    }
    EXPECT_EQ(bright, 0);

    const test::Picture low = draw("1600", "300");
    ASSERT_TRUE(low.Loaded());
    EXPECT_EQ(low.Width(), 1600);
    EXPECT_EQ(low.Height(), 300);
    const MapView view(1600, 300, GeoBox{113.9, 22.5, 113.9, 22.5});
    EXPECT_GT(low.CountDarker(static_cast<int>(view.LegendLeft()) + 30,
                              static_cast<int>(view.PlotTop()), 120, 70, 128),
              0);

    const auto tooSmall = RunCli(
        {"map", (dir / "points.txt").string(), (dir / "tiny.png").string(), "--height", "99"});
    EXPECT_EQ(tooSmall.exitStatus, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "tiny.png"));
}

// A Chinese file name in the title is drawn from a font that has its glyphs (the CJK font the
// set-up installs), not as boxes; the Latin text comes from another font.
TEST(MapCommand, DrawsAChineseTitleInChinese) {
    TempDir dir;
    WriteFile(dir / "深圳测试点.txt", kList);
    WriteFile(dir / "points.txt", kList);
    const auto fonts = [&](const std::string& name) {
        const auto pdf = dir / (name + ".pdf");
        const auto result = RunCli({"map", (dir / name).string(), pdf.string()});
        EXPECT_EQ(result.exitStatus, 0) << result.err;
        const std::string bytes = ReadFile(pdf);
        std::vector<std::string> names;
        for (auto at = bytes.find("/FontName /"); at != std::string::npos;
             at = bytes.find("/FontName /", at + 1)) {
            names.push_back(bytes.substr(at + 18, bytes.find_first_of(" \n/>", at + 11) - at - 18));
        }
        return names;
    };
    const auto latin = fonts("points.txt");
    const auto chinese = fonts("深圳测试点.txt");
    std::vector<std::string> added;
    for (const std::string& name : chinese) {
        if (std::find(latin.begin(), latin.end(), name) == latin.end()) {
            added.push_back(name);
        }
    }
    ASSERT_FALSE(added.empty());
    for (const std::string& name : added) {
        EXPECT_EQ(name.find("Mono"), std::string::npos) << name;  // boxes show hex digits
    }
}

// A title too long for the picture is shortened with an ellipsis, keeping its end (the count):
// ink stops short of the right edge and reaches close to it.
TEST(MapCommand, ShortensALongTitle) {
    TempDir dir;
    const auto points = dir / (std::string(200, 'W') + ".txt");
    WriteFile(points, kList);
    const auto result = RunCli(
        {"map", points.string(), (dir / "map.png").string(), "--width", "600", "--height", "400"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const test::Picture picture(dir / "map.png");
    EXPECT_EQ(picture.CountDarker(600 - 15, 0, 15, 36, 128), 0);
    EXPECT_GT(picture.CountDarker(600 - 60, 0, 45, 36, 128), 0);
}

// cairo refuses text that is not UTF-8; the title must still be drawn.
TEST(MapCommand, DrawsAFileNameThatIsNotUtf8) {
    TempDir dir;
    const auto points = dir / "\xFF\xFEpoints.txt";
    WriteFile(points, kList);
    const auto result = RunCli({"map", points.string(), (dir / "map.png").string()});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_TRUE(test::Picture(dir / "map.png").Loaded());
}

// The map of `points` with a user's basemap of one line through `coordinates` (GeoJSON).
test::Picture MapWithUserLine(const TempDir& dir, const std::string& points,
                              const std::string& coordinates) {
    WriteFile(dir / "points.txt", points);
    WriteFile(dir / "line.geojson",
              R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
              R"("geometry":{"type":"LineString","coordinates":)" +
                  coordinates + "}}]}");
    const auto result = RunCli({"map", (dir / "points.txt").string(), (dir / "map.png").string(),
                                "--basemap", (dir / "line.geojson").string()});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return test::Picture(dir / "map.png");
}

TEST(MapCommand, DrawsTheBasemapUnderThePoints) {
    TempDir dir;
    const test::Picture picture = MapWithUserLine(
        dir, "1,113.0,22.2,1,60,1,90\n2,114.5,23.2,1,60,1,90\n", "[[113.0,22.7],[114.5,22.7]]");
    const MapView view(1600, 900, GeoBox{113.0, 22.2, 114.5, 23.2});
    EXPECT_GT(picture.CountDarker(static_cast<int>(view.X(113.75)) - 2,
                                  static_cast<int>(view.Y(22.7)) - 2, 5, 5, 200),
              0);
    EXPECT_EQ(picture.CountDarker(static_cast<int>(view.X(113.75)) - 2,
                                  static_cast<int>(view.Y(22.5)) - 2, 5, 5, 200),
              0);
}

// A user's line that steps across the date line is split there, not drawn across the world.
TEST(MapCommand, SplitsAUsersLineAtTheDateLine) {
    TempDir dir;
    const test::Picture picture = MapWithUserLine(
        dir, "1,-179.0,-80.0,1,60,1,90\n2,179.0,80.0,1,60,1,90\n", "[[170,-20],[-170,-20]]");
    const MapView view(1600, 900, GeoBox{-179, -80, 179, 80});
    const auto darker = [&](double lon) {
        return picture.CountDarker(static_cast<int>(view.X(lon)) - 1,
                                   static_cast<int>(view.Y(-20)) - 1, 3, 3, 160);
    };
    EXPECT_GT(darker(175), 0);
    EXPECT_GT(darker(-175), 0);
    EXPECT_EQ(darker(-20), 0);
}

TEST(MapCommand, BadInputFailsNamingTheFileAndLeavesNoPicture) {
    TempDir dir;
    WriteFile(dir / "points.txt", kList);
    std::filesystem::create_directory(dir / "folder");
    // A package whose companion is missing is still recognised as a package.
    std::string package(512, '\xFF');
    package.replace(0, 8, "20240229");
    WriteFile(dir / "dog.bin", package + std::string(512, '\xFF'));
    const struct {
        std::string source;
        std::string out;
        std::string named;
        std::string basemap = {};
    } cases[] = {
        {(dir / "missing.txt").string(), (dir / "map.png").string(), "missing.txt"},
        {(dir / "folder").string(), (dir / "map.png").string(), "folder"},
        {(dir / "points.txt").string(), (dir / "no" / "map.png").string(), "map.png"},
        {(dir / "dog.bin").string(), (dir / "map.png").string(), "GpsData16Bit.bin"},
        {(dir / "points.txt").string(), (dir / "map.png").string(), "missing.gpkg",
         (dir / "missing.gpkg").string()},
        {(dir / "points.txt").string(), (dir / "map.png").string(), "points.txt",
         (dir / "points.txt").string()},
    };
    for (const auto& [source, out, named, basemap] : cases) {
        SCOPED_TRACE(source + " -> " + out);
        const auto before = FolderListing(dir.Path());
        std::vector<std::string> arguments = {"map", source, out};
        if (!basemap.empty()) {
            arguments.insert(arguments.end(), {"--basemap", basemap});
        }
        const auto result = RunCli(arguments);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(result.err.find(named), std::string::npos) << result.err;
        EXPECT_EQ(FolderListing(dir.Path()), before);
    }
}

TEST(MapCommand, WrongUsageExitsWithTwo) {
    TempDir dir;
    WriteFile(dir / "points.txt", kList);
    const std::vector<std::vector<std::string>> cases = {
        {"map", (dir / "points.txt").string(), (dir / "map.jpg").string()},
        {"map", (dir / "points.txt").string(), (dir / "map.png").string(), "--width", "10"},
        {"map", (dir / "points.txt").string()},
    };
    for (const auto& arguments : cases) {
        EXPECT_EQ(RunCli(arguments).exitStatus, 2);
        EXPECT_FALSE(std::filesystem::exists(dir / "map.png"));
    }
}

}  // namespace
}  // namespace tarvelin

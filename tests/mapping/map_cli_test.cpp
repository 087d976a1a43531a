#include <gtest/gtest.h>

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

TEST(MapCommand, DrawsTheBasemapUnderThePoints) {
    TempDir dir;
    WriteFile(dir / "points.txt", "1,113.0,22.2,1,60,1,90\n2,114.5,23.2,1,60,1,90\n");
    WriteFile(dir / "line.geojson",
              R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{},)"
              R"("geometry":{"type":"LineString","coordinates":[[113.0,22.7],[114.5,22.7]]}}]})");
    const auto result = RunCli({"map", (dir / "points.txt").string(), (dir / "map.png").string(),
                                "--basemap", (dir / "line.geojson").string()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const test::Picture picture(dir / "map.png");
    const MapView view(1600, 900, GeoBox{113.0, 22.2, 114.5, 23.2});
    EXPECT_GT(picture.CountDarker(static_cast<int>(view.X(113.75)) - 2,
                                  static_cast<int>(view.Y(22.7)) - 2, 5, 5, 200),
              0);
    EXPECT_EQ(picture.CountDarker(static_cast<int>(view.X(113.75)) - 2,
                                  static_cast<int>(view.Y(22.5)) - 2, 5, 5, 200),
              0);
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

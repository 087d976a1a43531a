#include "mapping/world_basemap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>

#include "mapping/map_file.h"
#include "mapping/map_source.h"
#include "tests/mapping/picture.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

TEST(WorldBasemap, ScaleFollowsTheWidthOfTheView) {
    const struct {
        double span;
        const char* file;
    } cases[] = {
        {360, "world-110m.tvbm"}, {90.5, "world-110m.tvbm"}, {90, "world-50m.tvbm"},
        {25, "world-50m.tvbm"},   {10.5, "world-50m.tvbm"},  {10, "world-10m.tvbm"},
        {0.2, "world-10m.tvbm"},
    };
    for (const auto& [span, file] : cases) {
        EXPECT_STREQ(WorldBasemap::FileForSpan(span), file) << span;
    }
}

// The shipped files as the build tree holds them: land, coastlines and borders at every scale,
// and no coastline or border step that jumps across the date line (it would be drawn as a line
// across the whole map), while the coasts it cuts are kept, also where a ring begins on the
// date line itself (Vanua Levu's): each coastline lies where a ring of land lies, none moved
// off to another latitude.
// A point as the file holds it, in 1/100 000 degree, its longitude taken round the world.
std::int64_t KeyOf(const LonLat& point) {
    constexpr std::int64_t kRound = 36'000'000;
    const auto lon = std::llround(point.lon * 100000);
    return ((lon % kRound + kRound) % kRound) * 100'000'000 + std::llround(point.lat * 100000);
}

TEST(WorldBasemap, ShipsEveryScaleSplitAtTheDateLine) {
    WorldBasemap world(WorldBasemap::InstalledFolder());
    for (const double span : {360.0, 30.0, 5.0}) {
        SCOPED_TRACE(span);
        const Result<const BasemapLayers*> found = world.ForSpan(span);
        ASSERT_TRUE(test::Succeeded(found.Failure()));
        const BasemapLayers* layers = *found;
        EXPECT_GT(layers->land.size(), 100u);
        EXPECT_GT(layers->coastlines.size(), 100u);
        EXPECT_GT(layers->borders.size(), 100u);
        std::unordered_set<std::int64_t> land;
        for (const Polyline& ring : layers->land) {
            for (const LonLat& point : ring) {
                land.insert(KeyOf(point));
            }
        }
        for (const Polyline& line : layers->coastlines) {
            for (const LonLat& point : line) {
                // Where a line is cut at the date line, its end is made there.
                ASSERT_TRUE(std::fabs(point.lon) == 180 || land.contains(KeyOf(point)))
                    << "a coastline point off the land: " << point.lon << ", " << point.lat;
            }
        }
        for (const auto* lines : {&layers->coastlines, &layers->borders}) {
            for (const Polyline& line : *lines) {
                for (std::size_t i = 1; i < line.size(); ++i) {
                    ASSERT_LE(std::fabs(line[i].lon - line[i - 1].lon), 180);
                    ASSERT_LE(std::fabs(line[i].lon), 180);
                }
            }
        }
    }
}

// Pixels of the coastlines' blue-grey, or of it blended into land or sea, inside the plot.
int CoastPixels(const test::Picture& picture) {
    int count = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const Rgb pixel = picture.At(x, y);
            count += pixel.blue > pixel.red + 25 && pixel.red < 215 ? 1 : 0;
        }
    }
    return count;
}

// A city on a coast (Hong Kong's harbour and islands): the finest scale draws coastlines the
// 1:50 m one has no points for. The coarser picture is drawn by the same code from a folder
// whose finest file is the 1:50 m one. Only what lies in view goes into the picture: the
// SVG holds a few kilobytes of the continent's coast, not all of it.
TEST(WorldBasemap, ACityShowsCoastlineDetail) {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt",
                    "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n1,114.17,22.3,1,60,1,0\n");
    std::filesystem::create_directory(dir / "coarse");
    std::filesystem::copy_file(WorldBasemap::InstalledFolder() / "world-50m.tvbm",
                               dir / "coarse" / "world-10m.tvbm");
    const auto draw = [&](const std::filesystem::path& folder, const char* name,
                          PictureFormat format) {
        WorldBasemap world(folder);
        const auto source = OpenMapSource(dir / "points.txt");
        ASSERT_TRUE(test::Succeeded(source.Failure()));
        const MapOptions options{
            .name = "points.txt", .world = &world, .extent = GeoBox{113.85, 22.15, 114.45, 22.55}};
        EXPECT_TRUE(
            test::Succeeded(WriteMapPicture(dir / name, format, 900, 700, **source, options)));
    };
    draw(WorldBasemap::InstalledFolder(), "fine.png", PictureFormat::kPng);
    draw(dir / "coarse", "coarse.png", PictureFormat::kPng);
    const int fine = CoastPixels(test::Picture(dir / "fine.png"));
    const int coarse = CoastPixels(test::Picture(dir / "coarse.png"));
    EXPECT_GT(coarse, 1000);
    EXPECT_GT(fine, coarse * 3 / 2);
    draw(WorldBasemap::InstalledFolder(), "fine.svg", PictureFormat::kSvg);
    EXPECT_LT(std::filesystem::file_size(dir / "fine.svg"), 300'000u);
}

TEST(WorldBasemap, RefusesAFileThatIsNotOne) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text.tvbm", "IDX,LON,LAT\n"},
        {"cut.tvbm", std::string("TVBASEM1\x01\x05\x03", 11)},
        {"kind.tvbm", std::string("TVBASEM1\x07", 9)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        test::WriteFile(dir / name, bytes);
        const Result<BasemapLayers> read = ReadBasemapLayers(dir / name);
        ASSERT_FALSE(read);
        EXPECT_NE(read.Failure().Message().find(name), std::string::npos)
            << read.Failure().Message();
    }
    const Result<BasemapLayers> missing = ReadBasemapLayers(dir / "missing.tvbm");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.Failure().Message().find("missing.tvbm"), std::string::npos)
        << missing.Failure().Message();
}

}  // namespace
}  // namespace tarvelin

#include "mapping/world_basemap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

// The shipped files as the build tree holds them: land, coastlines and borders at both scales,
// and no coastline or border step that jumps across the date line (it would be drawn as a line
// across the whole map).
TEST(WorldBasemap, ShipsBothScalesSplitAtTheDateLine) {
    WorldBasemap world(WorldBasemap::InstalledFolder());
    for (const double span : {360.0, 30.0}) {
        SCOPED_TRACE(span);
        std::string error;
        const BasemapLayers* layers = world.ForSpan(span, error);
        ASSERT_NE(layers, nullptr) << error;
        EXPECT_GT(layers->land.size(), 100u);
        EXPECT_GT(layers->coastlines.size(), 100u);
        EXPECT_GT(layers->borders.size(), 100u);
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
        BasemapLayers layers;
        std::string error;
        EXPECT_FALSE(ReadBasemapLayers(dir / name, layers, error));
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    BasemapLayers layers;
    std::string error;
    EXPECT_FALSE(ReadBasemapLayers(dir / "missing.tvbm", layers, error));
    EXPECT_NE(error.find("missing.tvbm"), std::string::npos) << error;
}

}  // namespace
}  // namespace tarvelin

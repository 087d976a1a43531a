/*
 * Runs small GeoJSON texts through ReadBasemapLines and checks which geometries come back as
 * polylines, in what coordinates, and that a file yielding none is an error. Feature and
 * Collection assemble the text; ReadGeoJson writes it to a temporary file and gathers the status,
 * message and lines into a Read for the tests to inspect.
 */
#include "geodata/basemap_lines.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "geodata/read_budget.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::geodata {
namespace {

struct Read {
    bool ok = false;
    std::vector<Polyline> lines;
    std::string error;
};

Read ReadGeoJson(const std::string& content) {
    test::TempDir dir;
    const auto path = dir / "base.geojson";
    test::WriteFile(path, content);
    Read read;
    const Status status = ReadBasemapLines(path, read.lines, kDefaultMaxMemoryMb);
    read.ok = status.Ok();
    read.error = status.Message();
    return read;
}

// extra goes in ahead of the features and must bring its own trailing comma.
std::string Collection(const std::string& features, const std::string& extra = "") {
    return R"({"type":"FeatureCollection",)" + extra + R"("features":[)" + features + "]}";
}

std::string Feature(const std::string& geometry) {
    return R"({"type":"Feature","properties":{},"geometry":)" + geometry + "}";
}

TEST(BasemapLinesTest, LinesAndEveryPolygonRingPointsLeftOut) {
    const Read read = ReadGeoJson(Collection(
        Feature(R"({"type":"LineString","coordinates":[[113,22],[114,23]]})") + "," +
        Feature(R"({"type":"Polygon","coordinates":[[[0,0],[4,0],[4,4],[0,0]],)"
                R"([[1,1],[2,1],[2,2],[1,1]]]})") +
        "," + Feature(R"({"type":"MultiLineString","coordinates":[[[5,5],[6,6]],[[7,7],[8,8]]]})") +
        "," + Feature(R"({"type":"Point","coordinates":[9,9]})")));
    ASSERT_TRUE(read.ok) << read.error;
    // One line, two polygon rings and two parts of the multi-line make five, in file order; the
    // point adds none.
    ASSERT_EQ(read.lines.size(), 5u);
    EXPECT_EQ(read.lines[0].size(), 2u);
    EXPECT_DOUBLE_EQ(read.lines[0][1].lon, 114);
    EXPECT_DOUBLE_EQ(read.lines[0][1].lat, 23);
    EXPECT_EQ(read.lines[1].size(), 4u);        // the outer ring
    EXPECT_DOUBLE_EQ(read.lines[2][1].lon, 2);  // the hole
    EXPECT_DOUBLE_EQ(read.lines[4][0].lat, 7);
}

// Web Mercator metres: longitude first in the result, whatever the axis order of EPSG:4326.
TEST(BasemapLinesTest, AnotherCrsIsTurnedIntoLongitudeAndLatitude) {
    // A quarter of the circumference of the sphere Web Mercator uses, about 10018754 metres, which
    // lies at 90 degrees east on the equator. With swapped axes the 90 would turn up as latitude.
    const double quarter = 6378137.0 * std::numbers::pi / 2;
    const Read read = ReadGeoJson(
        Collection(Feature(R"({"type":"LineString","coordinates":[[0,0],[)" +
                           std::to_string(quarter) + R"(,0]]})"),
                   R"("crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::3857"}},)"));
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.lines.size(), 1u);
    EXPECT_NEAR(read.lines[0][1].lon, 90, 1e-6);
    EXPECT_NEAR(read.lines[0][1].lat, 0, 1e-6);
}

TEST(BasemapLinesTest, AFileWithoutLinesOrThatGdalCannotReadFails) {
    // Valid GeoJSON without lines and text that does not parse must both fail, with a message
    // naming the file.
    for (const std::string& content :
         {Collection(Feature(R"({"type":"Point","coordinates":[9,9]})")), std::string("{oops")}) {
        const Read read = ReadGeoJson(content);
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find("base.geojson"), std::string::npos) << read.error;
    }
}

}  // namespace
}  // namespace tarvelin::geodata

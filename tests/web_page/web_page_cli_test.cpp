/*
 * Runs the map command on small point lists, each test in a temporary folder of its own, and
 * judges it by exit status, messages and the files left there. Between them the tests cover
 * replacing an existing file, writing to standard output, the data inside a page, and runs that
 * must fail. DataBlock cuts one JSON block out of a page, so that content is compared as parsed
 * values and not as page text. Input files and earlier commands come first, since later runs find
 * them by name in the same folder.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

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

// A page is a kind of its own: it replaces a page, and anything else only with --force, as a
// picture replaces only a picture.
TEST(WebPageCommand, ReplacesOnlyAPageWithoutForce) {
    struct Case {
        std::string out;
        std::string holding;
        std::string refusal;  // empty: replaced
    };
    // A page is known by its content, in either case of its tags and with or without a doctype.
    // The last two cases set name and content at odds, once each way: a list under a page's name,
    // and a page under a picture's.
    const Case cases[] = {
        {"old.html", "<!DOCTYPE html>\n<html><body>old</body></html>\n", ""},
        {"old.htm", "<HTML><body>old</body></HTML>\n", ""},
        {"list.html", kList, "\"list.html\" is a point list, not a web page; give --force"},
        {"page.png", "<!doctype html>\n<p>a page\n",
         "\"page.png\" is a web page, not a picture; give --force"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        TempDir dir;
        WriteFile(dir / "points.txt", kList);
        WriteFile(dir / c.out, c.holding);
        const auto run = RunCli({"map", "-q", "points.txt", c.out}, dir.Path());
        if (c.refusal.empty()) {
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_TRUE(ReadFile(dir / c.out).starts_with("<!DOCTYPE html>\n"));
        } else {
            EXPECT_EQ(run.exitStatus, 1);
            EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
            // A refusal has to leave the old bytes as they were, so this is checked before the
            // forced run writes over them.
            EXPECT_EQ(ReadFile(dir / c.out), c.holding);
            const auto forced = RunCli({"map", "-q", "points.txt", c.out, "--force"}, dir.Path());
            EXPECT_EQ(forced.exitStatus, 0) << forced.err;
        }
    }
}

TEST(WebPageCommand, FormatHtmlWritesThePageToStandardOutput) {
    TempDir dir;
    WriteFile(dir / "points.txt", kList);
    // Without -q here, the checks on both ends of the output also show that no message is mixed
    // into the page.
    const auto run = RunCli({"map", "points.txt", "-", "--format", "html"}, dir.Path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("<!DOCTYPE html>\n")) << run.out.substr(0, 100);
    EXPECT_TRUE(run.out.ends_with("</html>\n"));
}

// The data block `id` of a page.
nlohmann::json DataBlock(const std::string& page, const std::string& id) {
    // The whole opening tag is matched, so a page must write these attributes in this order and
    // with these quotes.
    const std::string start = "<script type=\"application/json\" id=\"" + id + "\">";
    const std::size_t from = page.find(start);
    // Google Test's ASSERT macros return no value and so do not compile in a function that returns
    // one, hence EXPECT.
    EXPECT_NE(from, std::string::npos) << id;
    const std::size_t to = page.find("</script>", from);
    // The JSON lies between the two tags. For "tarvelin-meta" the opening tag is 51 characters
    // long: found at 1000, with the closing tag at 1200, it gives 149 characters from 1051.
    return nlohmann::json::parse(page.substr(from + start.size(), to - from - start.size()));
}

// The coarse and the middle scale cover the world; the city scale comes only for points that
// lie together, and only around them.
TEST(WebPageCommand, CarriesTheCityScaleOnlyNearPointsThatLieTogether) {
    TempDir dir;
    // The second point decides the outcome: here it is 0.3 degrees of longitude from the first, in
    // the other list it is across the world.
    WriteFile(dir / "city.txt", std::string(kList) + "2,114.2,22.6,1,60,2,90\n");
    WriteFile(dir / "world.txt", std::string(kList) + "2,-74.0,40.7,1,60,2,90\n");
    for (const char* list : {"city", "world"}) {
        ASSERT_EQ(RunCli({"map", "-q", std::string(list) + ".txt", std::string(list) + ".html"},
                         dir.Path())
                      .exitStatus,
                  0);
    }
    const nlohmann::json city = DataBlock(ReadFile(dir / "city.html"), "tarvelin-basemap");
    const nlohmann::json world = DataBlock(ReadFile(dir / "world.html"), "tarvelin-basemap");
    ASSERT_EQ(city["layers"].size(), 3u);
    ASSERT_EQ(world["layers"].size(), 2u);
    // A null box stands for the whole world, so these two layers must hold the same coastlines
    // whichever points are drawn.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(city["layers"][i]["minZoom"], world["layers"][i]["minZoom"]);
        EXPECT_TRUE(city["layers"][i]["box"].is_null());
        EXPECT_EQ(city["layers"][i]["coastlines"], world["layers"][i]["coastlines"]);
    }
    EXPECT_EQ(city["layers"][2]["minZoom"], 8);
    // West, south, east, north: the points' own bounds widened by 10 degrees on each side, as
    // 113.9 - 10 = 103.9 and 22.6 + 10 = 32.6.
    EXPECT_EQ(city["layers"][2]["box"], nlohmann::json({103.9, 12.5, 124.2, 32.6}));
    EXPECT_LT(city["layers"][2]["coastlines"].size(), city["layers"][1]["coastlines"].size());
}

// Each point's row holds its number and its fields as the popup names them: a list's line and
// its texts as written, a package's record and the values the device reads.
TEST(WebPageCommand, RowsHoldTheFieldsOfAListAndOfAPackage) {
    TempDir dir;
    // The longitude is -7400001 in steps of 0.00001 degree. Taken as an unsigned 24-bit number it
    // becomes 16777216 - 7400001 = 9377215, the value expected at the end of this point's row.
    WriteFile(dir / "points.txt", std::string(kList) + "7,-74.00001,40.7,12,85,1,45\n");
    ASSERT_EQ(RunCli({"init-db", "GpsData.mdb"}, dir.Path()).exitStatus, 0);
    ASSERT_EQ(RunCli({"package", "-q", "points.txt", "dog.bin", "--date", "20240229"}, dir.Path())
                  .exitStatus,
              0);
    for (const char* source : {"points.txt", "dog.bin"}) {
        ASSERT_EQ(
            RunCli({"map", "-q", source, std::string(source) + ".html"}, dir.Path()).exitStatus, 0);
    }
    const std::string list = ReadFile(dir / "points.txt.html");
    EXPECT_EQ(DataBlock(list, "tarvelin-meta")["unit"], "line");
    EXPECT_EQ(DataBlock(list, "tarvelin-meta")["labels"],
              nlohmann::json({"IDX", "LON", "LAT", "TYPE", "SPEED", "DIR", "ANGLE"}));
    // Not in 24 bits, read by the device at 93.77215 degrees east.
    EXPECT_EQ(DataBlock(list, "tarvelin-points")[1],
              nlohmann::json::parse(R"([3, 4070000, -7400001, 12, 7,
                  ["7", "-74.00001", "40.7", "12", "85", "1", "45"], 4070000, 9377215])"));

    const std::string package = ReadFile(dir / "dog.bin.html");
    EXPECT_EQ(DataBlock(package, "tarvelin-meta")["unit"], "record");
    EXPECT_EQ(DataBlock(package, "tarvelin-meta")["title"],
              "dog.bin — 3 records — dated 2024-02-29");
    // Positions are whole numbers, latitude first: 22.5 gives 2250000. Unlike the list's texts,
    // which stay as typed, a package's texts are written with five decimals.
    EXPECT_EQ(DataBlock(package, "tarvelin-points")[0],
              nlohmann::json::parse(R"([1, 2250000, 11390000, 1, 0,
                  ["1", "22.50000", "113.90000", "1", "60", "90"]])"));
}

// What cannot be made leaves nothing behind: no page, no temporary file.
TEST(WebPageCommand, AFailureLeavesNoPage) {
    TempDir dir;
    // Valid JSON that is no basemap, so the refusal below must come from its content and not from
    // a parse error.
    WriteFile(dir / "roads.geojson", "{}");
    const auto missing = RunCli({"map", "missing.txt", "out.html"}, dir.Path());
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("missing.txt"), std::string::npos) << missing.err;
    WriteFile(dir / "points.txt", kList);
    const auto basemap =
        RunCli({"map", "points.txt", "out.html", "--basemap", "roads.geojson"}, dir.Path());
    EXPECT_EQ(basemap.exitStatus, 2);
    EXPECT_NE(basemap.err.find("not a basemap file"), std::string::npos) << basemap.err;
    // No city.mbtiles exists in the folder, so the refusal cannot depend on opening it. Like the
    // wrong basemap it ends with status 2, where a missing list ends with 1.
    const auto tiles =
        RunCli({"map", "points.txt", "out.html", "--tiles", "city.mbtiles"}, dir.Path());
    EXPECT_EQ(tiles.exitStatus, 2);
    EXPECT_NE(tiles.err.find("not from an MBTiles file"), std::string::npos) << tiles.err;
    // The whole listing is compared, so a leftover temporary file under whatever name would fail
    // the test.
    EXPECT_EQ(FolderListing(dir.Path()), (std::set<std::string>{"points.txt", "roads.geojson"}));
}

}  // namespace
}  // namespace tarvelin

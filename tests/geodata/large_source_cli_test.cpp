// Sources that are large, or claim to be, through the built tool: read whatever their size
// where GDAL can, and otherwise refused with the true reason.
#include <cpl_vsi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::RunCli;

// An OpenStreetMap file of tagged nodes (speed cameras), named by their ids.
std::string Osm(const std::vector<std::string>& ids) {
    std::string text = "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        text += "<node id=\"" + ids[i] + "\" lat=\"22." + std::to_string(100000 + i) +
                "\" lon=\"113.5\"><tag k=\"name\" v=\"" + ids[i] + "\"/></node>\n";
    }
    return text + "</osm>\n";
}

// GDAL's reader, read a layer at a time, gives up once some 100 000 features of one layer
// wait while another is read; this file is just past that.
TEST(LargeSourceTest, AnOpenStreetMapFileIsReadWhateverItsSize) {
    test::TempDir dir;
    std::vector<std::string> ids;
    for (int id = 1; id <= 110000; ++id) {
        ids.push_back(std::to_string(id));
    }
    test::WriteFile(dir / "many.osm", Osm(ids));
    const auto many = RunCli({"import", dir / "many.osm", dir / "many.txt"});
    ASSERT_EQ(many.exitStatus, 0) << many.err;
    EXPECT_NE(many.out.find("110000 points from layer \"points\""), std::string::npos) << many.out;
    const std::string list = test::ReadFile(dir / "many.txt");
    EXPECT_NE(list.find("\r\n110000,113.5,22.209999,"), std::string::npos);

    test::WriteFile(dir / "huge-ids.osm", Osm({"9223372036854775807", "9223372036854775806"}));
    const auto huge = RunCli({"import", dir / "huge-ids.osm", "-"});
    ASSERT_EQ(huge.exitStatus, 0) << huge.err;
    EXPECT_EQ(huge.out,
              "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n"
              "9223372036854775807,113.5,22.1,1,0,0,0\r\n"
              "9223372036854775806,113.5,22.100001,1,0,0,0\r\n");
}

TEST(LargeSourceTest, TheDriversReasonIsGivenWhenAnOpenStreetMapFileCannotBeRead) {
    test::TempDir dir;
    std::string broken = Osm({"1"});
    broken.replace(broken.find("</node>"), 7, "</nodex>");
    test::WriteFile(dir / "cut.osm", broken);
    const auto cut = RunCli({"import", dir / "cut.osm", dir / "o.txt"});
    EXPECT_EQ(cut.exitStatus, 1);
    EXPECT_EQ(cut.err.rfind("Cannot read \"" + (dir / "cut.osm").string() +
                                "\": An error occurred during the parsing of data",
                            0),
              0u)
        << cut.err;
    EXPECT_FALSE(fs::exists(dir / "o.txt"));
}

// `count` placemarks of a point each: GDAL's LIBKML driver takes some 4 KB of memory for each.
std::string Kml(int count, const std::string& padding = {}) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
        "<Document>\n";
    for (int i = 1; i <= count; ++i) {
        text += "<Placemark><name>" + std::to_string(i) +
                "</name><Point><coordinates>113.5,22.5</coordinates></Point></Placemark>\n";
    }
    return text + padding + "</Document></kml>\n";
}

// A KMZ of the text, written by GDAL's zip writer: the text compresses to almost nothing.
void WriteKmz(const fs::path& path, const std::string& text) {
    VSILFILE* entry = VSIFOpenL(("/vsizip/" + path.string() + "/doc.kml").c_str(), "wb");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(VSIFWriteL(text.data(), 1, text.size(), entry), text.size());
    EXPECT_EQ(VSIFCloseL(entry), 0);
}

// One feature of many points: GDAL's GeoJSON reader parses anything but a feature collection
// whole, at some 25 bytes of memory per byte.
std::string BigFeature(int points) {
    std::string text = R"({"type": "Feature", "properties": {}, "geometry": {"type": "MultiPoint",
"coordinates": [)";
    for (int i = 0; i < points; ++i) {
        text += (i == 0 ? "" : ",") + std::string("[113.5,22.5]");
    }
    return text + "]}}\n";
}

TEST(LargeSourceTest, ASourceThatWouldTakeMoreThanTheMemoryBudgetIsRefusedBeforeItIsRead) {
    test::TempDir dir;
    test::WriteFile(dir / "points.txt", "1,113.5,22.5,1,0,0,0\n");
    test::WriteFile(dir / "cameras.kml", Kml(40000));
    WriteKmz(dir / "bomb.kmz", Kml(1, std::string(30 << 20, ' ')));
    test::WriteFile(dir / "track.geojson", BigFeature(100000));
    const auto refused = [&](const std::vector<std::string>& command, const std::string& name,
                             const std::string& need) {
        const auto run = RunCli(command);
        EXPECT_EQ(run.exitStatus, 1) << command[0] << " " << name;
        EXPECT_EQ(run.err, "Cannot read \"" + (dir / name).string() + "\": needs " + need +
                               " to read; the budget is 20 MB (--max-memory)\n")
            << command[0];
        EXPECT_FALSE(fs::exists(dir / "o.txt") || fs::exists(dir / "o.png"));
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cameras.kml", "about 50 MB"},
        {"bomb.kmz", "about 241 MB"},
        {"track.geojson", "about 31 MB"}};
    for (const auto& [name, need] : cases) {
        refused({"map", dir / "points.txt", dir / "o.png", "--basemap", dir / name, "--max-memory",
                 "20"},
                name, need);
        // A KML's points are read by the program's own reader, which the driver's appetite does
        // not bound (the memory it takes is measured by the benchmark); a layer chosen is read
        // by GDAL's driver.
        if (name.ends_with(".geojson")) {
            for (const char* job : {"import", "earth"}) {
                refused({job, dir / name, dir / "o.txt", "--max-memory", "20"}, name, need);
            }
        } else {
            refused({"import", dir / name, dir / "o.txt", "--max-memory", "20", "--layer",
                     fs::path(name).stem()},
                    name, need);
            const auto read = RunCli({"import", dir / name, dir / "o.txt"});
            EXPECT_EQ(read.exitStatus, 0) << name << ": " << read.err;
            fs::remove(dir / "o.txt");
        }
    }
}

}  // namespace
}  // namespace tarvelin

// Sources that are large, or claim to be, through the built tool: read whatever their size
// where GDAL can, and otherwise refused with the true reason.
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

}  // namespace
}  // namespace tarvelin

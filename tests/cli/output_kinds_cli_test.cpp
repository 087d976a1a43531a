#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_cli.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

using test::RunCli;
using test::WriteFile;

constexpr const char* kList = "1,113.1,22.5,3,60,1,90\n";

// A folder with one of each kind the commands write, made by the tool itself: a point list, a
// package with its companion, an Earth file and a picture.
class OutputKinds : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(Run({"init-db"}).exitStatus, 0);
        WriteFile(dir_ / "pts.txt", kList);
        for (const std::vector<std::string>& made :
             {std::vector<std::string>{"package", "pts.txt", "ref.bin", "--date", "20240229"},
              {"earth", "pts.txt", "ref.txt"},
              {"map", "pts.txt", "ref.png", "--basemap", "none"}}) {
            ASSERT_EQ(Run(made).exitStatus, 0) << made[2];
        }
    }
    test::ProcessResult Run(const std::vector<std::string>& args) {
        return RunCli(args, dir_.Path());
    }

    test::TempDir dir_;
};

// The slips of the argument order that used to destroy the list: each is refused, naming the
// file and what it holds, and the file stays as it was.
TEST_F(OutputKinds, SwappedArgumentsLoseNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"package", "ref.bin", "victim.txt"},
         "\"victim.txt\" is a point list, not a data package; give --force to replace it\n"},
        {{"earth", "ref.txt", "victim.txt"},
         "\"victim.txt\" is a point list, not an Earth file; give --force to replace it\n"},
        {{"earth", "pts.txt", "ref.bin"},
         "\"ref.bin\" is a data package, not an Earth file; give --force to replace it\n"},
        {{"map", "pts.txt", "victim.png"},
         "\"victim.png\" is a point list, not a picture; give --force to replace it\n"},
        {{"import", "ref.geojson", "ref.txt"},
         "\"ref.txt\" is an Earth file, not a point list; give --force to replace it\n"},
        {{"export", "pts.txt", "victim.geojson"},
         "\"victim.geojson\" is a point list, not a file in the format GeoJSON; give --force to "
         "replace it\n"},
        {{"export", "pts.txt", "ref.png", "--format", "GeoJSON"},
         "\"ref.png\" is a picture, not a file in the format GeoJSON; give --force to replace "
         "it\n"},
        {{"package", "pts.txt", "sub/dog.bin"},
         "\"sub/GpsData16Bit.bin\" is a point list, not the companion file of a data package; "
         "give --force to replace it\n"},
    };
    ASSERT_EQ(Run({"export", "pts.txt", "ref.geojson"}).exitStatus, 0);
    fs::create_directory(dir_ / "sub");
    for (const Case& c : cases) {
        const fs::path guarded =
            c.args[2] == "sub/dog.bin" ? dir_ / "sub/GpsData16Bit.bin" : dir_ / c.args[2];
        for (const char* name :
             {"victim.txt", "victim.png", "victim.geojson", "sub/GpsData16Bit.bin"}) {
            WriteFile(dir_ / name, kList);
        }
        const std::string before = test::ReadFile(guarded);
        const auto result = Run(c.args);
        const std::string name = testing::PrintToString(c.args);
        EXPECT_EQ(result.exitStatus, 1) << name;
        EXPECT_EQ(result.err, c.says) << name;
        EXPECT_EQ(test::ReadFile(guarded), before) << name;
        EXPECT_FALSE(fs::exists(dir_ / "sub/dog.bin"));

        // --force replaces it, unless the input is refused too.
        std::vector<std::string> forced = c.args;
        forced.push_back("--force");
        EXPECT_EQ(Run(forced).exitStatus, c.args[1] == "ref.bin" ? 1 : 0) << name;
    }
}

// An output of its own kind, an empty file and a missing one are replaced as always.
TEST_F(OutputKinds, SameKindEmptyAndMissingAreReplaced) {
    WriteFile(dir_ / "empty.txt", "");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"package", "pts.txt", "ref.bin"},
          {"earth", "pts.txt", "ref.txt"},
          {"map", "pts.txt", "ref.png", "--basemap", "none"},
          {"map", "pts.txt", "ref.svg", "--basemap", "none"},
          {"map", "pts.txt", "ref.png", "--format", "pdf", "--basemap", "none"},
          {"earth", "pts.txt", "empty.txt"},
          {"export", "pts.txt", "ref.geojson"},
          {"export", "pts.txt", "ref.geojson"},
          {"import", "ref.geojson", "pts-again.txt"},
          {"import", "ref.geojson", "pts-again.txt"},
          {"earth", "pts.txt", "new.txt"},
          {"earth", "pts.txt", "-"}}) {
        const auto result = Run(args);
        EXPECT_EQ(result.exitStatus, 0) << testing::PrintToString(args) << result.err;
    }
}

// Where a point list is read, a package or its companion is refused: the jobs would read its
// bytes as lines, and the dialog's jobs take the same step.
TEST_F(OutputKinds, APackageIsNoPointList) {
    struct Case {
        std::vector<std::string> args;
        int exitStatus;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"earth", "ref.bin", "out.txt"}, 1, "\"ref.bin\" is a data package, not a point list\n"},
        {{"package", "ref.bin", "out.bin"}, 1, "\"ref.bin\" is a data package, not a point list\n"},
        {{"earth", "GpsData16Bit.bin", "out.txt"},
         1,
         "\"GpsData16Bit.bin\" is the companion file of a data package, not a point list\n"},
        {{"check", "ref.bin"}, 3, "\"ref.bin\" is a data package, not a point list\n"},
    };
    for (const Case& c : cases) {
        const auto result = Run(c.args);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << c.says;
        EXPECT_EQ(result.err, c.says);
        EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
        EXPECT_FALSE(fs::exists(dir_ / "out.bin"));
    }
}

}  // namespace
}  // namespace tarvelin

#include "io/file_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "io/stale_temporaries.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// What a writer killed after writing its record leaves: the record and its temporaries.
class InterruptedCommit : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"out.shp", "out.dbf", "out.qix"}) {
            test::WriteFile(dir_ / name, "old");
        }
        test::WriteFile(Temporary("shp"), "new shp");
        test::WriteFile(Temporary("dbf"), "new dbf");
    }
    fs::path Temporary(const std::string& extension) const {
        return dir_ / (TemporaryStem("out", 999999999) + "." + extension);
    }
    void WriteRecord(const std::string& steps) const {
        test::WriteFile(dir_ / ".tarvelin-commit", "tarvelin-commit 1\0"s + steps + "end\0"s);
    }
    std::string Step(const fs::path& temporary, const fs::path& target) const {
        return temporary.string() + '\0' + target.string() + '\0';
    }
    std::string Files() const {
        std::string files;
        for (const auto& name : test::FolderListing(dir_.Path())) {
            files += name + "=" + test::ReadFile(dir_ / name) + ";";
        }
        return files;
    }

    test::TempDir dir_;
};

// Some renames may have been done already: the rest are, and the old sidecar goes.
TEST_F(InterruptedCommit, IsCompletedByTheNextOpener) {
    fs::rename(Temporary("shp"), dir_ / "out.shp");
    WriteRecord(Step(Temporary("shp"), dir_ / "out.shp") +
                Step(Temporary("dbf"), dir_ / "out.dbf") + Step({}, dir_ / "out.qix"));
    ASSERT_TRUE(test::Succeeded(CompleteCommit(dir_.Path())));
    EXPECT_EQ(Files(), "out.dbf=new dbf;out.shp=new shp;");
}

// A record can name any path: only this user's own, naming the program's own temporaries, is
// carried out; any other is refused and nothing is touched.
TEST_F(InterruptedCommit, RecordItCannotTrustIsRefused) {
    const std::string valid = Step(Temporary("shp"), dir_ / "out.shp");
    const struct {
        const char* what;
        std::string steps;
        bool otherUser;
    } cases[] = {
        {"not a temporary", Step(dir_ / "out.dbf", dir_ / "out.shp"), false},
        {"relative target", Step(Temporary("shp"), "out.shp"), false},
        {"cut short", valid.substr(0, valid.size() - 3), false},
        {"another user's", valid, true},
    };
    for (const auto& bad : cases) {
        if (bad.otherUser && ::geteuid() != 0) {
            continue;  // only root can give a file away
        }
        WriteRecord(bad.steps);
        if (bad.otherUser) {
            ASSERT_EQ(::chown((dir_ / ".tarvelin-commit").c_str(), 65534, 65534), 0);
        }
        const std::string before = Files();
        const Status completed = CompleteCommit(dir_.Path());
        EXPECT_FALSE(completed) << bad.what;
        EXPECT_NE(completed.Message().find("Cannot complete the commit"), std::string::npos)
            << completed.Message();
        EXPECT_EQ(Files(), before) << bad.what;
    }
}

// The old set stays whole until the record is in place; after Place() only the new one is left.
TEST(FileSetTest, PlacesTheSetAndDropsWhatTheNewOneLacks) {
    test::TempDir dir;
    test::WriteFile(dir / "out.shp", "old");
    test::WriteFile(dir / "out.qix", "old index");
    const fs::path temporary = dir / (TemporaryStem("out", ::getpid()) + ".shp");
    test::WriteFile(temporary, "new");
    fs::create_directory(dir / "out.gdb");
    test::WriteFile(dir / "out.gdb" / "old", "old table");
    const fs::path folder = dir / (TemporaryStem("out", ::getpid()) + ".gdb");
    fs::create_directory(folder);
    test::WriteFile(folder / "new", "new table");

    FileSet set;
    set.Add(temporary, dir / "out.shp");
    set.Add(folder, dir / "out.gdb");
    set.Drop(dir / "out.qix");
    ASSERT_TRUE(test::Succeeded(set.Place()));
    EXPECT_EQ(test::FolderListing(dir.Path()), (std::set<std::string>{"out.gdb", "out.shp"}));
    EXPECT_EQ(test::ReadFile(dir / "out.shp"), "new");
    EXPECT_EQ(test::FolderListing(dir / "out.gdb"), std::set<std::string>{"new"});
}

}  // namespace
}  // namespace tarvelin

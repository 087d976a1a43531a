/*
 * Exercises how a set of files replaces an older one as a whole, even if the writer is killed
 * halfway. The fixture lays out a folder as such a kill leaves it: old files, new ones under
 * temporary names, and a record of the steps to take. CompleteCommit() either carries the record
 * out or leaves it with a warning, by checks that rest on a key in the user's state folder.
 * OwnStateFolder points the tests of records and keys at a folder of their own, and has to be in
 * place before a key is asked for.
 */
#include "io/file_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/commit_key.h"
#include "io/commit_record.h"
#include "io/stale_temporaries.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The commit key of a test, in a state folder of its own, in place of the user's.
class OwnStateFolder {
  public:
    // These objects may be nested: an inner one saves the outer one's folder and puts it back when
    // it goes.
    explicit OwnStateFolder(const fs::path& folder) {
        // The value is copied at once, because the pointer from getenv may not survive the setenv
        // below.
        if (const char* before = std::getenv("XDG_STATE_HOME")) {
            before_ = before;
        }
        ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
    }
    ~OwnStateFolder() {
        if (before_) {
            ::setenv("XDG_STATE_HOME", before_->c_str(), 1);
        } else {
            ::unsetenv("XDG_STATE_HOME");
        }
    }

  private:
    // Empty when the variable was not set, which is not the same as set to an empty text: the
    // destructor then unsets it.
    std::optional<std::string> before_;
};

// What a writer killed after writing its record leaves: the record and its temporaries.
class InterruptedCommit : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"out.shp", "out.dbf", "out.qix"}) {
            test::WriteFile(dir_ / name, "old");
        }
        // There is no temporary for out.qix, so the new set lacks this sidecar and a full record
        // has to remove it.
        test::WriteFile(TemporaryPath("shp"), "new shp");
        test::WriteFile(TemporaryPath("dbf"), "new dbf");
        test::WriteFile(elsewhere_ / "victim", "precious");
    }
    static std::string Temporary(const std::string& extension) {
        // The number takes the place of a process id. It is above the highest one Linux gives out,
        // so no running process can own these temporaries.
        return TemporaryStem("out", 999999999) + "." + extension;
    }
    fs::path TemporaryPath(const std::string& extension) const {
        return dir_ / Temporary(extension);
    }
    std::string Key() const {
        const Result<std::string> key = CommitKey();
        // An EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(key.Ok()) << key.Failure().Message();
        return key ? *key : std::string();
    }
    void WriteRecord(const std::string& bytes) const {
        test::WriteFile(dir_ / ".tarvelin-commit", bytes);
    }
    std::string Record(const std::vector<CommitStep>& steps) const {
        // The folder's canonical path and the key both go into the encoding, so the same steps
        // encoded for another folder or with another key make a different record.
        return EncodeCommitRecord(steps, fs::canonical(dir_.Path()).string(), Key());
    }
    // A snapshot of both folders as one string, such as "out.dbf=old;", to be compared before and
    // after. Links are followed, so a link to a file shows that file's content.
    std::string Files() const {
        std::string files;
        for (const fs::path& folder : {dir_.Path(), elsewhere_.Path()}) {
            for (const auto& name : test::FolderListing(folder)) {
                files += name + "=" +
                         (fs::is_regular_file(folder / name) ? test::ReadFile(folder / name)
                                                             : std::string("(not a file)")) +
                         ";";
            }
        }
        return files;
    }

    test::TempDir state_;
    // Declared after state_, whose path it needs, and so destroyed first: the environment is
    // restored before the folder is removed.
    OwnStateFolder ownKey_{state_.Path()};
    test::TempDir dir_;
    test::TempDir elsewhere_;
};

// Some renames may have been done already: the rest are, and the old sidecar goes.
TEST_F(InterruptedCommit, IsCompletedByTheNextOpener) {
    // This step of the record is already done, so its temporary is missing when the commit is
    // completed. That has to count as done and not as a failure.
    fs::rename(TemporaryPath("shp"), dir_ / "out.shp");
    // A step with an empty first name removes the file named second.
    WriteRecord(
        Record({{Temporary("shp"), "out.shp"}, {Temporary("dbf"), "out.dbf"}, {"", "out.qix"}}));
    ASSERT_TRUE(test::Succeeded(CompleteCommit(dir_.Path())));
    EXPECT_EQ(Files(), "out.dbf=new dbf;out.shp=new shp;victim=precious;");
}

// Only a record that this program wrote in this folder with this user's key, naming the
// program's own temporaries there, is carried out; any other is left alone with a warning, and
// nothing it names is touched.
TEST_F(InterruptedCommit, RecordItCannotTrustIsLeftAlone) {
    const std::string victim = (elsewhere_ / "victim").string();
    const std::vector<CommitStep> valid = {{Temporary("shp"), "out.shp"}};
    test::TempDir otherState;
    std::string otherKeys;
    {
        // Within this block Key() finds another state folder and so makes another key. At its end
        // the fixture's folder is back in force.
        const OwnStateFolder other(otherState.Path());
        otherKeys = Record(valid);
    }
    const std::string forOtherFolder =
        EncodeCommitRecord(valid, fs::canonical(elsewhere_.Path()).string(), Key());
    std::string altered = Record(valid);
    // One byte of the target's name changes and the length stays the same, so the record still
    // looks well formed.
    altered[altered.find("out.shp")] = 'x';
    // The link bears a proper temporary name but leads to the victim outside the folder.
    fs::create_symlink(victim, dir_ / TemporaryStem("link", 999999999));
    // The cases up to "no check at all" fail on format, key, folder or content. Those after it are
    // encoded with the right key and folder, so they get as far as the checks of the names, the
    // link and the owner. The s suffix keeps the NUL bytes inside the literals, where a plain C
    // string would end at the first.
    const struct {
        const char* what;
        std::string record;
        bool otherUser;
    } cases[] = {
        {"an older version's, by absolute paths",
         "tarvelin-commit 1\0"s + TemporaryPath("shp").string() + '\0' + victim + "\0end\0"s,
         false},
        {"another user's or machine's key", otherKeys, false},
        {"written for another folder", forOtherFolder, false},
        {"altered", altered, false},
        {"no check at all", "tarvelin-commit 2\0"s + Temporary("shp") + "\0out.shp\0end\0"s, false},
        {"a path outside its folder", Record({{Temporary("shp"), victim}}), false},
        {"a name with ..", Record({{Temporary("shp"), ".."}}), false},
        {"a removal outside its folder",
         Record({{"", "../" + elsewhere_.Path().filename().string()}}), false},
        {"not a temporary", Record({{"out.dbf", "out.shp"}}), false},
        {"a temporary that is a link", Record({{TemporaryStem("link", 999999999), "out.shp"}}),
         false},
        {"another user's", Record(valid), true},
    };
    for (const auto& bad : cases) {
        if (bad.otherUser && ::geteuid() != 0) {
            continue;  // only root can give a file away
        }
        WriteRecord(bad.record);
        if (bad.otherUser) {
            ASSERT_EQ(::chown((dir_ / ".tarvelin-commit").c_str(), 65534, 65534), 0);
        }
        // Taken after the record is written and its owner changed, so that any difference later
        // comes from the two calls below.
        const std::string before = Files();
        ::testing::internal::CaptureStderr();
        // Both calls meet the same record. Each has to succeed in spite of it, and together they
        // may warn once.
        const Status completed = CompleteCommit(dir_.Path());
        const Status settled = SettleFolder(dir_.Path());
        const std::string warnings = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(test::Succeeded(completed)) << bad.what;
        EXPECT_TRUE(test::Succeeded(settled)) << bad.what;
        EXPECT_EQ(Files(), before) << bad.what;
        EXPECT_EQ(warnings.find("warning: \"" + (dir_ / ".tarvelin-commit").string() + "\" is no "),
                  0u)
            << bad.what << ": " << warnings;
        // The first warning begins at position 0, so a search from 1 finds just a second one.
        EXPECT_EQ(warnings.find("warning", 1), std::string::npos) << bad.what << ": named twice";
        // The record was left in place, so the test removes it itself and the next case starts
        // with a newly created file.
        fs::remove(dir_ / ".tarvelin-commit");
    }
}

// A key anyone but the user could have read or changed cannot tell the user's records.
TEST(CommitKeyTest, IsMadeOnceAndRefusedUnlessPrivate) {
    test::TempDir state;
    const OwnStateFolder own(state.Path());
    const fs::path path = state / "tarvelin" / "commit-key";
    // The first call creates both the folder and the key file, whose modes are checked next.
    const Result<std::string> made = CommitKey();
    ASSERT_TRUE(made.Ok()) << made.Failure().Message();
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms::owner_all);
    const Result<std::string> again = CommitKey();
    ASSERT_TRUE(again.Ok());
    // The second call has to read the stored key back; a new one would make earlier records
    // unreadable as the user's own.
    EXPECT_EQ(*again, *made);

    const std::string key = test::ReadFile(path);
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"readable by others",
         [&] { fs::permissions(path, fs::perms::others_read, fs::perm_options::add); }},
        {"a link",
         [&] {
             test::WriteFile(state / "real", key);
             // The file behind the link gets the right mode, so that being a link is all that is
             // wrong with the key.
             fs::permissions(state / "real", fs::perms::owner_read | fs::perms::owner_write);
             fs::remove(path);
             fs::create_symlink(state / "real", path);
         }},
        {"in a folder others may write in",
         [&] {
             fs::permissions(path.parent_path(), fs::perms::group_write, fs::perm_options::add);
         }},
        {"not a key", [&] { test::WriteFile(path, "short"); }},
    };
    for (const auto& bad : cases) {
        bad.make();
        const Result<std::string> refused = CommitKey();
        EXPECT_FALSE(refused.Ok()) << bad.what;
        // Undoes whatever the case did. The path is removed before it is written, since writing
        // through the link would leave a link there; the mode is set last, on the new file.
        fs::permissions(path.parent_path(), fs::perms::owner_all);
        fs::remove(path);
        test::WriteFile(path, key);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    }
}

// The old set stays whole until the record is in place; after Place() only the new one is left.
TEST(FileSetTest, PlacesTheSetAndDropsWhatTheNewOneLacks) {
    test::TempDir dir;
    test::WriteFile(dir / "out.shp", "old");
    test::WriteFile(dir / "out.qix", "old index");
    const fs::path temporary = dir / (TemporaryStem("out", ::getpid()) + ".shp");
    test::WriteFile(temporary, "new");
    // A plain rename cannot replace a folder that has entries, so the old table inside makes
    // Place() deal with that.
    fs::create_directory(dir / "out.gdb");
    test::WriteFile(dir / "out.gdb" / "old", "old table");
    const fs::path folder = dir / (TemporaryStem("out", ::getpid()) + ".gdb");
    fs::create_directory(folder);
    test::WriteFile(folder / "new", "new table");

    FileSet set;
    set.Add(temporary, dir / "out.shp");
    set.Add(folder, dir / "out.gdb");
    // Add() pairs a temporary with its target, while Drop() names an old file that has no
    // successor. Both come before Place().
    set.Drop(dir / "out.qix");
    ASSERT_TRUE(test::Succeeded(set.Place()));
    EXPECT_EQ(test::FolderListing(dir.Path()), (std::set<std::string>{"out.gdb", "out.shp"}));
    EXPECT_EQ(test::ReadFile(dir / "out.shp"), "new");
    // The folder was replaced and not merged: the old table is gone from it.
    EXPECT_EQ(test::FolderListing(dir / "out.gdb"), std::set<std::string>{"new"});
}

}  // namespace
}  // namespace tarvelin

/*
 * Checks how OutputFile builds a file beside its target and swaps it in only once complete. Open,
 * Write, Finish and Place run in that order, and Commit stands in for the last two when nothing
 * has to happen between them. Write returns nothing that the tests check; failures come back
 * through the error text of the other calls. Most tests share a temporary folder and list its
 * names afterwards, so a leftover temporary file fails them as surely as a changed target.
 */
#include "io/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "io/file_io.h"
#include "io/stale_temporaries.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
  protected:
    std::set<std::string> Names() const { return test::FolderListing(dir_.Path()); }

    test::TempDir dir_;
    // Must stay declared after dir_, because members are initialized in declaration order and this
    // one is built from it.
    const fs::path target_ = dir_ / "out.bin";
};

// Many small writes and one larger than any buffer, in order; the target shows nothing of
// them until the file is complete.
TEST_F(OutputFileTest, ReplacesTheTargetOnlyWhenPlaced) {
    test::WriteFile(target_, "previous");
    std::string expected;
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(target_, error)) << error;
    for (int i = 0; i < 100000; ++i) {
        const std::string piece = std::to_string(i) + ',';
        out.Write(piece);
        expected += piece;
    }
    const std::string large(3'000'000, 'x');
    out.Write(large.data(), large.size());
    expected += large;
    // Size counts every byte accepted so far: 588,890 from the numbered pieces plus 3,000,000 from
    // the large block.
    EXPECT_EQ(out.Size(), expected.size());
    EXPECT_EQ(test::ReadFile(target_), "previous");
    EXPECT_EQ(Names(), std::set<std::string>{"out.bin"});

    // Finish alone must leave the old target readable; only Place makes the new content visible.
    ASSERT_TRUE(out.Finish(error)) << error;
    EXPECT_EQ(test::ReadFile(target_), "previous");
    ASSERT_TRUE(out.Place(error)) << error;
    // Comparing inside EXPECT_TRUE keeps megabytes of content out of the failure message.
    EXPECT_TRUE(test::ReadFile(target_) == expected);
    EXPECT_EQ(Names(), std::set<std::string>{"out.bin"});
}

TEST_F(OutputFileTest, NewFileGetsTheUsualPermissions) {
    // The umask belongs to the whole process, so it is set to a known value and put back after the
    // commit. With 022, the usual 0666 becomes 0644, the permissions expected below.
    const mode_t mask = umask(022);
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(target_, error)) << error;
    out.Write("x");
    ASSERT_TRUE(out.Commit(error)) << error;
    umask(mask);
    EXPECT_EQ(fs::status(target_).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read |
                                                     fs::perms::others_read);
}

// Abandoned before or after Finish(), or simply dropped: the previous target stays and no
// temporary file is left behind.
TEST_F(OutputFileTest, AbandonedFileLeavesNoTrace) {
    test::WriteFile(target_, "previous");
    for (int finished = 0; finished < 2; ++finished) {
        for (bool dropOnly : {false, true}) {
            OutputFile out;
            std::string error;
            ASSERT_TRUE(out.Open(target_, error)) << error;
            out.Write("new bytes");
            if (finished) {
                ASSERT_TRUE(out.Finish(error)) << error;
            }
            // With dropOnly set, the destructor at the end of this scope has to do the cleanup,
            // which is why the checks come after it.
            if (!dropOnly) out.Abandon();
        }
        EXPECT_EQ(test::ReadFile(target_), "previous");
        EXPECT_EQ(Names(), std::set<std::string>{"out.bin"});
    }
}

// What a kill between Finish() and Place() leaves behind is cleared by the next Open().
TEST_F(OutputFileTest, OpenRemovesAStaleTemporaryFile) {
    // The stale file needs the id of a process that no longer exists. The child leaves through
    // _exit so that it runs none of the exit handlers inherited from the test program, and waitpid
    // reaps it, since an unreaped child still holds its id.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const fs::path stale = dir_ / (TemporaryStem("out.bin", gone) + ".tmp");
    // Makes sure that the stem added no folder of its own, so the file lies directly beside the
    // target.
    ASSERT_EQ(stale.parent_path(), dir_.Path());
    test::WriteFile(stale, "half");

    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(target_, error)) << error;
    EXPECT_FALSE(fs::exists(stale));
    out.Abandon();
}

TEST_F(OutputFileTest, DeviceIsWrittenInPlace) {
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open("/dev/null", error)) << error;
    out.Write("discarded");
    EXPECT_TRUE(out.Commit(error)) << error;
    // Still a character device, so no regular file was renamed over it.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(FileErrorTest, NamesTheFileAndTheReason) {
    EXPECT_EQ(FileError("Cannot create", "/data/out.txt", ENOENT),
              "Cannot create \"/data/out.txt\": No such file or directory");
}

TEST_F(OutputFileTest, TargetThatCannotBeCreatedIsReported) {
    fs::create_directory(dir_ / "folder");
    for (const fs::path& target : {dir_ / "nowhere" / "out.bin", dir_ / "folder"}) {
        OutputFile out;
        std::string error;
        // Failure may surface at Open or only at Commit; either is accepted as long as the error
        // names the target.
        if (out.Open(target, error)) {
            out.Write("x");
            EXPECT_FALSE(out.Commit(error)) << target;
        }
        EXPECT_NE(error.find(target.string()), std::string::npos) << error;
    }
    EXPECT_EQ(Names(), std::set<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

// The first failed write is latched and reported by Commit(), naming the target.
TEST_F(OutputFileTest, FailedWriteIsReportedAtCommit) {
    test::WriteFile(target_, "previous");
    // The callback returns a different number for each step that goes wrong, so the status
    // compared below tells which one did. Each block of 100,000 bytes is far above the limit of
    // 4096, and the second Write checks that carrying on after a failure does not hide it.
    const int status = test::RunUnderFileSizeLimit(4096, [&] {
        OutputFile out;
        std::string error;
        if (!out.Open(target_, error)) return 1;
        const std::string block(100'000, 'x');
        out.Write(block);
        out.Write(block);
        if (out.Commit(error)) return 2;
        if (error.find(target_.string()) == std::string::npos) return 3;
        if (error.find("File too large") == std::string::npos) return 4;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::ReadFile(target_), "previous");
    EXPECT_EQ(Names(), std::set<std::string>{"out.bin"});
}

}  // namespace
}  // namespace tarvelin

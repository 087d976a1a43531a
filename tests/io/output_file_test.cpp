/*
 * Checks that an output file appears under its target name whole or not at all. The tests follow
 * an OutputFile from Open() through writes to Finish() and Place(), or to Commit() in one call,
 * and look at the folder and the target's content along the way. Failures are provoked with
 * impossible targets, a file size limit and the device /dev/full. The last test drives the
 * BufferedWriter directly, to see when bytes leave its buffer and which error it keeps.
 */
#include "io/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "io/buffered_writer.h"
#include "io/file_io.h"
#include "io/stale_temporaries.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/succeeded.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
  protected:
    std::set<std::string> Names() const { return test::FolderListing(dir_.Path()); }

    test::TempDir dir_;
    // Built from dir_, which therefore has to be declared before it.
    const fs::path target_ = dir_ / "out.bin";
};

// Many small writes and one larger than any buffer, in order; the target shows nothing of
// them until the file is complete.
TEST_F(OutputFileTest, ReplacesTheTargetOnlyWhenPlaced) {
    test::WriteFile(target_, "previous");
    std::string expected;
    OutputFile out;
    ASSERT_TRUE(test::Succeeded(out.Open(target_)));
    for (int i = 0; i < 100000; ++i) {
        const std::string piece = std::to_string(i) + ',';
        out.Write(piece);
        expected += piece;
    }
    const std::string large(3'000'000, 'x');
    out.Write(large.data(), large.size());
    expected += large;
    // Size() counts the bytes handed over, also those not yet written out: 588890 for the numbers
    // with their commas and 3000000 for the block.
    EXPECT_EQ(out.Size(), expected.size());
    EXPECT_EQ(test::ReadFile(target_), "previous");
    EXPECT_EQ(Names(), std::set<std::string>{"out.bin"});

    // Finish() completes the new file but leaves the target as it was; the switch is made by
    // Place() alone.
    ASSERT_TRUE(test::Succeeded(out.Finish()));
    EXPECT_EQ(test::ReadFile(target_), "previous");
    ASSERT_TRUE(test::Succeeded(out.Place()));
    // A plain comparison, so that a failure does not print megabytes of text.
    EXPECT_TRUE(test::ReadFile(target_) == expected);
    EXPECT_EQ(Names(), std::set<std::string>{"out.bin"});
}

TEST_F(OutputFileTest, NewFileGetsTheUsualPermissions) {
    // The mask belongs to the whole process, so it is fixed for this test and put back afterwards.
    // With 022 taken from the usual 0666, the file should get 0644.
    const mode_t mask = umask(022);
    OutputFile out;
    ASSERT_TRUE(test::Succeeded(out.Open(target_)));
    out.Write("x");
    ASSERT_TRUE(test::Succeeded(out.Commit()));
    umask(mask);
    EXPECT_EQ(fs::status(target_).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read |
                                                     fs::perms::others_read);
}

// Abandoned before or after Finish(), or simply dropped: the previous target stays and no
// temporary file is left behind.
TEST_F(OutputFileTest, AbandonedFileLeavesNoTrace) {
    test::WriteFile(target_, "previous");
    // Four rounds: finished or not, each with Abandon() and with the destructor alone. The checks
    // come after the inner block's end, when the file object is gone.
    for (int finished = 0; finished < 2; ++finished) {
        for (bool dropOnly : {false, true}) {
            OutputFile out;
            ASSERT_TRUE(test::Succeeded(out.Open(target_)));
            out.Write("new bytes");
            if (finished) {
                ASSERT_TRUE(test::Succeeded(out.Finish()));
            }
            if (!dropOnly) out.Abandon();
        }
        EXPECT_EQ(test::ReadFile(target_), "previous");
        EXPECT_EQ(Names(), std::set<std::string>{"out.bin"});
    }
}

// What a kill between Finish() and Place() leaves behind is cleared by the next Open().
TEST_F(OutputFileTest, OpenRemovesAStaleTemporaryFile) {
    // The child lives just to supply a process id that belonged to a real process. It leaves by
    // _exit so that it runs none of the exit handlers copied from the test.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    // Until it is waited for, the ended child still holds its id and would look alive.
    waitpid(gone, nullptr, 0);
    const fs::path stale = dir_ / (TemporaryStem("out.bin", gone) + ".tmp");
    ASSERT_EQ(stale.parent_path(), dir_.Path());
    test::WriteFile(stale, "half");

    OutputFile out;
    ASSERT_TRUE(test::Succeeded(out.Open(target_)));
    EXPECT_FALSE(fs::exists(stale));
    out.Abandon();
}

// Putting a finished file in the device's place by a rename would replace /dev/null with a regular
// file, so the bytes have to go to the device itself.
TEST_F(OutputFileTest, DeviceIsWrittenInPlace) {
    OutputFile out;
    ASSERT_TRUE(test::Succeeded(out.Open("/dev/null")));
    out.Write("discarded");
    EXPECT_TRUE(test::Succeeded(out.Commit()));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(FileErrorTest, NamesTheFileAndTheReason) {
    // The error number is an argument, so the message does not depend on what errno holds by then.
    EXPECT_EQ(FileError("Cannot create", "/data/out.txt", ENOENT),
              "Cannot create \"/data/out.txt\": No such file or directory");
}

TEST_F(OutputFileTest, TargetThatCannotBeCreatedIsReported) {
    fs::create_directory(dir_ / "folder");
    // The first target lies in a folder that does not exist, and the second is itself a folder.
    for (const fs::path& target : {dir_ / "nowhere" / "out.bin", dir_ / "folder"}) {
        OutputFile out;
        Status status = out.Open(target);
        // Open() may report the problem or leave it to Commit(). The test accepts either, provided
        // that one of them fails and names the target.
        if (status) {
            out.Write("x");
            status = out.Commit();
            EXPECT_FALSE(status) << target;
        }
        EXPECT_NE(status.Message().find(target.string()), std::string::npos) << status.Message();
    }
    EXPECT_EQ(Names(), std::set<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

// The first failed write is latched and reported by Commit(), naming the target.
TEST_F(OutputFileTest, FailedWriteIsReportedAtCommit) {
    test::WriteFile(target_, "previous");
    // The limit of 4096 bytes is far below one block of 100000. Each return code marks the step
    // that went wrong, and 0 means that all of them held.
    const int status = test::RunUnderFileSizeLimit(4096, [&] {
        OutputFile out;
        if (!out.Open(target_)) return 1;
        const std::string block(100'000, 'x');
        out.Write(block);
        // Written after the limit is already exceeded: the call has to be harmless and must not
        // hide the first error.
        out.Write(block);
        const Status committed = out.Commit();
        if (committed) return 2;
        if (committed.Message().find(target_.string()) == std::string::npos) return 3;
        if (committed.Message().find("File too large") == std::string::npos) return 4;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::ReadFile(target_), "previous");
    EXPECT_EQ(Names(), std::set<std::string>{"out.bin"});
}

// Small writes wait in the buffer; a large block goes out at once, after them; the first
// failure is kept, and nothing is written after it.
TEST(BufferedWriterTest, GathersSmallWritesPassesLargeOnesAndLatchesTheFirstFailure) {
    test::TempDir dir;
    const fs::path path = dir / "out.bin";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    BufferedWriter writer(1024);
    writer.Attach(fd);
    writer.Write("ab");
    writer.Write("cd");
    // Four bytes are far from filling the buffer of 1024, so the file is still empty.
    EXPECT_EQ(fs::file_size(path), 0u);
    const std::string block(BufferedWriter::kWriteThroughBytes, 'x');
    writer.Write(block);
    // The waiting four bytes went out before the block, or the order in the file would be wrong.
    EXPECT_EQ(fs::file_size(path), 4 + block.size());
    writer.Write("ef");
    // The closing "ef" is still in the buffer, so the flush has to come before the descriptor is
    // closed.
    EXPECT_EQ(writer.Flush(), 0);
    EXPECT_EQ(test::ReadFile(path), "abcd" + block + "ef");
    EXPECT_EQ(writer.Size(), 6 + block.size());
    ::close(fd);

    // Each write to this device fails with ENOSPC, as on a full disk.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    // Attaching again starts the count afresh: the size at the end is 5, without the bytes of the
    // first file.
    writer.Attach(full);
    writer.Write("small");
    // No error yet, because the five bytes have not left the buffer; the flush is what meets the
    // full device.
    EXPECT_EQ(writer.Error(), 0);
    EXPECT_EQ(writer.Flush(), ENOSPC);
    writer.Write("more");
    EXPECT_EQ(writer.Flush(), ENOSPC);
    // "small" is counted although it never reached the device, and "more", which came after the
    // failure, is not.
    EXPECT_EQ(writer.Size(), 5u);
    ::close(full);
}

}  // namespace
}  // namespace tarvelin

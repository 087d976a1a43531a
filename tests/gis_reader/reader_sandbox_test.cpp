#include "gis_reader/reader_sandbox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/landlock.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>

#include "tests/support/forked_child.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::gis_reader {
namespace {

namespace fs = std::filesystem;

constexpr int kNoSandbox = 77;

// Each way out that the sandbox must close, as a bit of the child's exit status when it was
// left open.
enum Escape : int {
    kSocket = 1,
    kConnect = 2,
    kCreate = 4,
    kChange = 8,
    kRemoveOrRename = 16,
    kRun = 32,
    kReadRefused = 64,
    kScratchRefused = 128,
};

bool Refused(int result) { return result < 0 && errno == EACCES; }

// Whether the kernel has Landlock, by which the sandbox keeps writes to its scratch folder.
bool HasLandlock() {
    return ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 1;
}

// The sandbox the reader enters, entered in a forked child that then tries each way out: no
// socket can be made and one made before cannot connect, no program run, no file made,
// changed, removed or renamed but in the scratch folder; reading still works.
TEST(ReaderSandbox, RefusesTheNetworkProgramsAndWritesOutsideItsFolder) {
    const test::TempDir dir;
    const fs::path kept = dir / "kept.txt";
    test::WriteFile(kept, "kept");
    const fs::path scratch = dir / "scratch";
    fs::create_directory(scratch);
    const test::LoopbackListener listener;
    const sockaddr_in& address = listener.Address();
    const bool writesKept = HasLandlock();
    const int escapes = test::RunInChild([&] {
        const int early = ::socket(AF_INET, SOCK_STREAM, 0);
        if (!EnterReaderSandbox(scratch)) {
            return kNoSandbox;
        }
        int open = 0;
        open |= Refused(::socket(AF_INET, SOCK_STREAM, 0)) ? 0 : kSocket;
        open |= Refused(::socket(AF_UNIX, SOCK_STREAM, 0)) ? 0 : kSocket;
        open |=
            Refused(::connect(early, reinterpret_cast<const sockaddr*>(&address), sizeof address))
                ? 0
                : kConnect;
        open |= Refused(::chmod(kept.c_str(), 0777)) ? 0 : kChange;
        open |= Refused(::truncate(kept.c_str(), 0)) ? 0 : kChange;
#ifndef TARVELIN_SANITIZE
        char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
        open |= Refused(::execv("/bin/true", argv)) ? 0 : kRun;
        if (writesKept) {
            open |=
                Refused(::open((dir / "new.txt").c_str(), O_WRONLY | O_CREAT, 0600)) ? 0 : kCreate;
            open |= Refused(::open(dir.Path().c_str(), O_TMPFILE | O_WRONLY, 0600)) ? 0 : kCreate;
            open |= Refused(::mkdir((dir / "sub").c_str(), 0700)) ? 0 : kCreate;
            open |= Refused(::open(kept.c_str(), O_RDWR)) ? 0 : kChange;
            open |= Refused(::unlink(kept.c_str())) ? 0 : kRemoveOrRename;
            open |= Refused(::rename(kept.c_str(), (scratch / "moved.txt").c_str()))
                        ? 0
                        : kRemoveOrRename;
        }
#endif
        const int readable = ::open(kept.c_str(), O_RDONLY);
        char bytes[4];
        open |= readable >= 0 && ::read(readable, bytes, sizeof bytes) == 4 ? 0 : kReadRefused;
        // The drivers' own temporary files.
        const fs::path own = scratch / "own.tmp";
        const int made = ::open(own.c_str(), O_WRONLY | O_CREAT, 0600);
        open |= made >= 0 && ::write(made, "x", 1) == 1 && ::unlink(own.c_str()) == 0
                    ? 0
                    : kScratchRefused;
        return open;
    });
    if (escapes == kNoSandbox) {
        GTEST_SKIP() << "this system cannot load a seccomp filter";
    }
    EXPECT_EQ(escapes, 0);
    EXPECT_FALSE(listener.Connected());
    EXPECT_EQ(test::ReadFile(kept), "kept");
    EXPECT_EQ(test::FolderListing(dir.Path()), (std::set<std::string>{"kept.txt", "scratch"}));
    if (!writesKept) {
        GTEST_SKIP() << "without Landlock writes are not confined";
    }
}

}  // namespace
}  // namespace tarvelin::gis_reader

// The desktop program's single-instance lock in hostile places: it refuses, says why, follows no
// link and writes nothing anywhere.
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace tarvelin::test {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for the children started meanwhile.
class ScopedEnv {
  public:
    // An empty `value` unsets the variable instead of giving it an empty string. The change
    // reaches a child process through the environment it inherits, so the object must outlive the
    // run it is meant for.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied into a string because the pointer from getenv may no longer hold
        // after setenv or unsetenv. A variable that was not set leaves `old_` empty, and the
        // destructor then unsets it again.
        if (const char* old = ::getenv(name)) {
            old_ = old;
        }
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    // Only the pointer is kept, so the name must outlive the object; the string literals passed
    // below do.
    const char* name_;
    std::optional<std::string> old_;
};

// Falls back to the number of the effective user when the user database has no entry for it.
std::string UserName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_name : std::to_string(::geteuid());
}

TEST(LockFile, HostilePlacesAreRefusedWithAReasonAndNothingIsWritten) {
    const std::string uid = std::to_string(::geteuid());
    // In `reason`, {temp} stands for the case's temporary folder, whose path is known only once
    // the loop has created it.
    const struct {
        const char* place;
        bool useRuntimeFolder;  // else the private folder under TMPDIR
        std::function<void(const fs::path& temp, const fs::path& elsewhere)> plant;
        std::string reason;
        bool needsRoot;
    } cases[] = {
        {"lock file links to a file", true,
         [](const fs::path& temp, const fs::path& elsewhere) {
             fs::create_symlink(elsewhere / "victim", temp / "tarvelin.lock");
         },
         "cannot open {temp}/tarvelin.lock: Too many levels of symbolic links", false},
        {"lock file links to nothing yet", true,
         [](const fs::path& temp, const fs::path& elsewhere) {
             // The target does not exist, so an open that followed the link and created the file
             // would leave `created` in the other folder, where the listing check finds it.
             fs::create_symlink(elsewhere / "created", temp / "tarvelin.lock");
         },
         "cannot open {temp}/tarvelin.lock: Too many levels of symbolic links", false},
        {"private folder links elsewhere", false,
         [uid](const fs::path& temp, const fs::path& elsewhere) {
             fs::create_directory_symlink(elsewhere, temp / ("tarvelin-" + uid));
         },
         "refusing {temp}/tarvelin-" + uid + ": not a folder of its own", false},
        {"private folder of another user", false,
         [uid](const fs::path& temp, const fs::path&) {
             const auto folder = temp / ("tarvelin-" + uid);
             fs::create_directory(folder);
             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         },
         "refusing {temp}/tarvelin-" + uid + ": owned by another user", true},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && ::geteuid() != 0) {
            std::cout << "skipped, needs root: " << c.place << "\n";
            continue;
        }
        TempDir temp;
        TempDir elsewhere;
        TempDir workingFolder;
        WriteFile(elsewhere / "victim", "keep");
        c.plant(temp.Path(), elsewhere.Path());
        // Taken after planting, so the comparison after the run accepts the planted entry and
        // nothing more.
        const auto planted = FolderListing(temp.Path());

        ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
        // Without a runtime folder the program turns to its private folder under TMPDIR, which the
        // last two cases plant.
        ScopedEnv runtime("XDG_RUNTIME_DIR",
                          c.useRuntimeFolder ? std::optional(temp.Path().string()) : std::nullopt);
        ScopedEnv tmpdir("TMPDIR", temp.Path().string());
        // Should the program show its dialog instead of refusing, the kill ends the wait.
        const auto result =
            RunProcess({TARVELIN_DIALOG_PATH}, workingFolder.Path(), std::chrono::seconds(20));

        std::string reason = c.reason;
        // 6 is the length of {temp}. With a folder /tmp/a, "cannot open {temp}/tarvelin.lock"
        // becomes "cannot open /tmp/a/tarvelin.lock". Each reason must contain the mark, as
        // replace throws when find returns npos.
        reason.replace(reason.find("{temp}"), 6, temp.Path().string());
        EXPECT_EQ(result.exitStatus, 1) << c.place << ": " << result.err;
        EXPECT_NE(result.err.find(reason), std::string::npos) << c.place << ": " << result.err;
        EXPECT_EQ(ReadFile(elsewhere / "victim"), "keep") << c.place;
        EXPECT_EQ(FolderListing(elsewhere.Path()), std::set<std::string>{"victim"}) << c.place;
        auto left = FolderListing(temp.Path());
        left.erase("runtime-" + UserName());  // Qt's own stand-in for a missing runtime folder
        EXPECT_EQ(left, planted) << c.place;
        // symlink_status does not follow links, so the planted folder link is passed over here and
        // only a real folder is checked for being empty.
        if (fs::is_directory(fs::symlink_status(temp / ("tarvelin-" + uid)))) {
            EXPECT_TRUE(fs::is_empty(temp / ("tarvelin-" + uid))) << c.place;
        }
        EXPECT_TRUE(fs::is_empty(workingFolder.Path())) << c.place;
    }
}

}  // namespace
}  // namespace tarvelin::test

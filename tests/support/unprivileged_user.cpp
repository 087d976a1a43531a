/*
 * Runs a check where file permissions really apply: directly for an ordinary user, or as "nobody"
 * in a forked child for root. The child reports its own setup failures through two reserved
 * statuses, which the parent turns into a reason for skipping.
 */
#include "tests/support/unprivileged_user.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "tests/support/forked_child.h"

namespace tarvelin::test {

namespace {

constexpr int kCannotDrop = 125;
constexpr int kCannotReach = 126;

}  // namespace

UnprivilegedRun RunAsUnprivilegedUser(const std::filesystem::path& folder,
                                      const std::function<int()>& body) {
    if (::geteuid() != 0) {
        return {body(), {}};
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        return {-1, "there is no user \"nobody\" to run the check as"};
    }
    // Copied at once, because a later user lookup may overwrite the record getpwnam returned.
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    namespace fs = std::filesystem;
    fs::permissions(folder,
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::add);
    const int status = RunInChild([&] {
        // The user changes last: once setuid has given up root, setgroups and setgid would be
        // refused.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
            return kCannotDrop;
        }
        // Checked after the drop, since root would pass even below a closed folder.
        return ::access(folder.c_str(), R_OK | X_OK) == 0 ? body() : kCannotReach;
    });
    switch (status) {
        case kCannotDrop:
            return {status, "root cannot become the user \"nobody\" here"};
        case kCannotReach:
            return {status, "the user \"nobody\" cannot reach " + folder.string() +
                                ": a folder above it is closed to others (set TMPDIR to an "
                                "open folder such as /tmp)"};
        default:
            return {status, {}};
    }
}

}  // namespace tarvelin::test

#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace tarvelin::test {

// A folder everyone may list and search and nobody but root may change.
inline constexpr std::filesystem::perms kReadOnlyForAll =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
    std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
    std::filesystem::perms::others_read | std::filesystem::perms::others_exec;

struct UnprivilegedRun {
    int status = -1;      // what `body` returned (see RunInChild)
    std::string skipped;  // when not empty: why `body` could not run as an unprivileged user
};

// Root ignores file permissions, so a check of what a permission refuses cannot fail as root.
// As an ordinary user this runs `body` directly. As root it first opens `folder` (the test's
// own temporary folder) to others for reading and searching, then runs `body` in a forked
// child that has given up its groups and become the user "nobody". `body` follows RunInChild's
// rules and returns below 125.
UnprivilegedRun RunAsUnprivilegedUser(const std::filesystem::path& folder,
                                      const std::function<int()>& body);

}  // namespace tarvelin::test

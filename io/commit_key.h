#pragma once

#include <filesystem>
#include <string>

#include "core/status.h"

namespace tarvelin {

// The user's secret that commit records are checked with, so that only a record this program
// wrote for this user on this machine is ever carried out: random bytes in
// $XDG_STATE_HOME/tarvelin/commit-key (~/.local/state/tarvelin/ when that is unset or not
// absolute), made on first use. Refused, naming the file and the reason: a key that is not a
// regular file of the user's with mode 0600, or whose folder is a link, another user's or
// writable by others.
Result<std::string> CommitKey();

// Where CommitKey keeps it; empty when neither XDG_STATE_HOME nor HOME names a folder.
std::filesystem::path CommitKeyPath();

}  // namespace tarvelin

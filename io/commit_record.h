#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace tarvelin {

// One step of a commit, by plain names in the record's own folder: the temporary is renamed
// over the target, or, with no temporary, the target is removed.
struct CommitStep {
    std::string temporary;
    std::string target;
};

// A commit record: a version line, the steps, an end mark and a keyed check (HMAC-SHA256 with
// the user's commit key) over all of them and the folder's canonical path, so that a record
// copied from another folder, another user or another machine, or made by anything but this
// program, is never carried out.
std::string EncodeCommitRecord(const std::vector<CommitStep>& steps, std::string_view folder,
                               std::string_view key);

// The steps of `record`, read in the folder whose canonical path is `folder`; otherwise the
// reason it is not this program's record for this user and folder (a name with a slash, a
// temporary that is not one of the program's, a failed check, an older format).
Result<std::vector<CommitStep>> DecodeCommitRecord(std::string_view record, std::string_view folder,
                                                   std::string_view key);

}  // namespace tarvelin

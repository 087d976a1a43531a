#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"

namespace tarvelin {

// Puts files that belong together in place as one recoverable commit: a package and its
// companion, a shapefile's .shp, .shx, .dbf and .prj, a folder a driver writes. Under the
// folder's lock (flock on the folder), the folder is synced (the temporaries' names), then an
// intent record naming every step by its plain name is written, synced and placed, then the
// folder synced; then each temporary is renamed over its target and each file of the old set that
// the new one lacks is removed; the folder is synced and the record removed. A kill or a power cut
// at any point leaves either the old set or a record from which SettleFolder completes the new one.
// The record carries a keyed check (see CommitKey) bound to its folder: one that this program did
// not write there for this user is left alone with everything it names, with a warning on
// standard error.
class FileSet {
  public:
    // `temporary` is complete and synced, in the folder of `target`. The record lies in the
    // folder of the last target added, so the file that readers look for goes last; every
    // target must lie there.
    void Add(const std::filesystem::path& temporary, const std::filesystem::path& target);
    // A file of the old set that the new one does not have.
    void Drop(const std::filesystem::path& target);
    bool Empty() const { return steps_.empty(); }

    // Failed, naming the file and the reason, when a step failed. Before the record is in place
    // nothing was touched; after it, the next SettleFolder completes the commit.
    Status Place();
    // True once the record is in place: the temporaries then belong to the commit, and a caller
    // whose Place() failed must leave them for SettleFolder instead of removing them.
    bool Recorded() const { return recorded_; }

    struct Step {
        std::filesystem::path temporary;  // empty: the target is removed
        std::filesystem::path target;
    };

  private:
    std::vector<Step> steps_;
    bool recorded_ = false;
};

// Completes a commit that a process left unfinished in `folder`. Every job that reads a set
// calls it first. Fails only when a commit of this program's was found that cannot be completed
// (then reading the set would see a mix of old and new files).
Status CompleteCommit(const std::filesystem::path& folder);

// CompleteCommit, then removes the temporaries that processes which are gone left in `folder`
// (unless a record that is left alone lies there). Every job that writes in a folder calls it
// first.
Status SettleFolder(const std::filesystem::path& folder);

}  // namespace tarvelin

/*
 * Finds an absolute per-user folder from the environment, then makes it, enters it and puts a
 * staging store in it where none exists. Failed system calls and a failed store creation both
 * reach the caller as DataFolderError. Entering changes the current folder of the whole process,
 * so relative paths used later resolve there.
 */
#include "ui/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "staging/staging_database.h"
#include "staging/staging_error.h"

namespace tarvelin::ui {
namespace {

DataFolderError Failure(const std::string& what, const std::filesystem::path& path, int errnum) {
    return DataFolderError(what + " \"" + path.string() + "\": " + std::strerror(errnum));
}

// The folder and the parents it lacks, each private to the user as the base-directory rules
// ask; folders that exist keep their modes.
void MakeFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) {
        return;
    }
    // ENOENT means a parent is missing: without ~/.local, the calls climb until a mkdir succeeds,
    // then make share and tarvelin on the way back.
    if (errno == ENOENT && folder.has_relative_path() && folder.parent_path() != folder) {
        MakeFolder(folder.parent_path());
        if (::mkdir(folder.c_str(), 0700) == 0) {
            return;
        }
    }
    // errno is that of the last mkdir tried; EEXIST counts as success.
    if (errno != EEXIST) {
        throw Failure("Cannot make the data folder", folder, errno);
    }
}

}  // namespace

std::filesystem::path DataFolderPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::filesystem::path(dataHome) / "tarvelin";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        throw DataFolderError("No data folder: neither XDG_DATA_HOME nor HOME names a folder");
    }
    return std::filesystem::path(home) / ".local/share/tarvelin";
}

void EnterDataFolder(const std::filesystem::path& folder) {
    MakeFolder(folder);
    // chdir also refuses a name that exists but is no folder.
    if (::chdir(folder.c_str()) != 0) {
        throw Failure("Cannot enter the data folder", folder, errno);
    }
    // Looked up after the chdir, so `folder` must be absolute, as DataFolderPath gives it.
    const std::filesystem::path store = folder / staging::kStagingFileName;
    struct stat info {};
    // lstat does not follow links, so even a dangling link counts as a store and nothing is
    // created through it.
    if (::lstat(store.c_str(), &info) == 0) {
        return;
    }
    if (errno != ENOENT) {
        throw Failure("Cannot look at", store, errno);
    }
    try {
        staging::StagingDatabase::Create(store);
    } catch (const staging::StagingError& e) {
        throw DataFolderError(e.what());
    }
}

}  // namespace tarvelin::ui

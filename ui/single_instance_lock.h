#pragma once

#include <filesystem>
#include <stdexcept>

namespace tarvelin::ui {

// The lock file could not be set up; what() names the file or folder and the reason.
class LockError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Lets one copy of the program run per user: an advisory lock on "tarvelin.lock" in
// $XDG_RUNTIME_DIR, or else in a private folder of the user's under the temporary directory.
// The lock is held as long as the object lives; the kernel drops it when the process ends, so
// a copy that crashed never blocks the next one.
class SingleInstanceLock {
  public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // False when another copy holds the lock. Throws LockError when there is no safe place
    // for the lock file or it cannot be opened.
    bool Acquire();

  private:
    int fd_ = -1;
};

// Where the lock file lives; creates the private folder when it is needed.
std::filesystem::path LockFolder();  // throws LockError

}  // namespace tarvelin::ui

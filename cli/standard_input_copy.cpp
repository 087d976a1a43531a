/*
 * Copies standard input to its end into a temporary file and then links that file under a name
 * other code can open. `path_` is set only after the link succeeds, so the destructor removes
 * nothing after a failed Make.
 */
#include "cli/standard_input_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "io/file_io.h"
#include "io/stale_temporaries.h"

namespace tarvelin::cli {

namespace {
constexpr std::string_view kStem = "tarvelin-stdin";
}  // namespace

StandardInputCopy::~StandardInputCopy() {
    if (!path_.empty()) {
        ::unlink(path_.c_str());
    }
}

Status StandardInputCopy::Make() {
    if (Status opened = copy_.Open(kStem); !opened) {
        return opened;
    }
    std::vector<char> block(BufferedWriter::kWriteThroughBytes);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, block.data(), block.size());
        // A signal can interrupt the read before any data arrives; that is no failure, so the read
        // is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return FileFailure("Cannot read", "standard input", errno);
        }
        if (got == 0) {
            break;
        }
        copy_.Write(block.data(), static_cast<std::size_t>(got));
    }
    if (Status finished = copy_.Finish(); !finished) {
        return finished;
    }
    RemoveStaleTemporariesOf(copy_.Folder(), kStem);
    // linkat does not replace an existing file, so a leftover under this process's name has to be
    // removed first.
    const std::filesystem::path name = copy_.Folder() / TemporaryStem(kStem, ::getpid());
    ::unlink(name.c_str());
    if (::linkat(AT_FDCWD, copy_.ReadPath().c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) !=
        0) {
        return FileFailure("Cannot create", name, errno);
    }
    path_ = name;
    return {};
}

}  // namespace tarvelin::cli

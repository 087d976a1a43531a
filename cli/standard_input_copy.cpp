/*
 * Copies standard input to its end into a new temporary file, which the destructor removes whether
 * or not the copy was completed.
 */
#include "cli/standard_input_copy.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "io/file_io.h"

namespace tarvelin::cli {

StandardInputCopy::~StandardInputCopy() {
    if (!path_.empty()) {
        ::unlink(path_.c_str());
    }
}

Status StandardInputCopy::Make() {
    std::string name = (std::filesystem::temp_directory_path() / "tarvelin-stdin-XXXXXX").string();
    const int fd = ::mkstemp(name.data());  // 0600, a name nobody else holds
    if (fd < 0) {
        return FileFailure("Cannot create", name, errno);
    }
    // Set only once the file exists, so the destructor never unlinks a name that was not created
    // here.
    path_ = name;
    std::vector<char> buffer(1 << 16);
    int errnum = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // The failure is built before close, which could overwrite errno.
            const Status failed = FileFailure("Cannot read", "standard input", errno);
            ::close(fd);
            return failed;
        }
        if (got == 0) {
            break;
        }
        if ((errnum = WriteAll(fd, buffer.data(), static_cast<std::size_t>(got))) != 0) {
            break;
        }
    }
    // A close error counts only when no write failed earlier, so the first cause is reported.
    if (::close(fd) != 0 && errnum == 0) {
        errnum = errno;
    }
    if (errnum != 0) {
        return FileFailure("Cannot write", path_, errnum);
    }
    return {};
}

}  // namespace tarvelin::cli

/*
 * Applies a file size limit inside a forked child, leaving the test process itself unlimited.
 */
#include "tests/support/file_size_limit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "tests/support/forked_child.h"

namespace tarvelin::test {

int RunUnderFileSizeLimit(std::uint64_t limitBytes, const std::function<int()>& body) {
    return RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, limitBytes};
        // A failed setup returns 127, so body should keep that value free.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 127;
        return body();
    });
}

}  // namespace tarvelin::test

#include "io/stop_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace tarvelin {

StopSignal::StopSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void StopSignal::Raise() {
    const std::uint64_t one = 1;
    // A full counter is readable already, the only thing a failed write could mean here.
    [[maybe_unused]] const ssize_t wrote = ::write(fd_, &one, sizeof one);
}

}  // namespace tarvelin

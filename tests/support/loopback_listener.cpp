/*
 * Binds a listening TCP socket to a loopback port that the kernel picks, then polls it without
 * accepting, to tell whether a client has connected.
 */
#include "tests/support/loopback_listener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvelin::test {

LoopbackListener::LoopbackListener() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    address_.sin_family = AF_INET;
    address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address_;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address_), length) != 0 ||
        ::listen(socket_, 16) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address_), &length) != 0) {
        ADD_FAILURE() << "no listening socket";
    }
    // sin_port was 0 for the bind, which lets the kernel choose; getsockname has since filled in
    // the real number.
    port_ = std::to_string(ntohs(address_.sin_port));
}

LoopbackListener::~LoopbackListener() { ::close(socket_); }

bool LoopbackListener::Connected() const {
    // A listening socket polls readable while a connection waits to be accepted; the timeout of 0
    // makes this a check and not a wait.
    pollfd waiting{socket_, POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0;
}

}  // namespace tarvelin::test

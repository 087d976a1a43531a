/*
 * Answers HTTP requests over loopback sockets with one acceptor thread and one more thread per
 * connection. The acceptor hands each socket to Serve, which cuts requests out of the byte stream,
 * records path and user agent under mutex_ and sends back what answer_ returns. A pipe ends it
 * all: the destructor writes one byte that no thread reads, so the pipe stays readable for every
 * thread that polls it. answer_ is called without the lock and possibly by several connection
 * threads at once, so whatever it shares must allow for that.
 */
#include "tests/support/tile_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tarvelin::test {

namespace {

bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take just a part of the bytes, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a client that has gone into an error here instead of a SIGPIPE, which
        // would end the test process.
        const ssize_t step = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (step <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(step);
    }
    return true;
}

// Header names come in any case, so the search runs on a lowered copy and `name` must be given in
// lower case. The value is cut from the original `head`, where the offsets are the same. A missing
// header gives an empty string.
std::string HeaderValue(const std::string& head, const std::string& name) {
    std::string lowered = head;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t at = lowered.find("\r\n" + name + ":");
    if (at == std::string::npos) {
        return {};
    }
    // The 3 covers the line break before the name and the colon after it.
    const std::size_t from = head.find_first_not_of(' ', at + name.size() + 3);
    return head.substr(from, head.find("\r\n", from) - from);
}

}  // namespace

TileHttpServer::TileHttpServer(Answering answer) : answer_(std::move(answer)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(wake_) != 0) {
        throw std::runtime_error("cannot start the test's tile server");
    }
    port_ = ntohs(address.sin_port);
    // Started last, because the thread uses listener_ and wake_ at once.
    acceptor_ = std::thread([this] { Accept(); });
}

TileHttpServer::~TileHttpServer() {
    (void)!write(wake_[1], "x", 1);
    // The acceptor is joined first: it alone adds to connections_, so afterwards the vector can be
    // walked without a lock. The descriptors are closed when no thread polls them any more.
    acceptor_.join();
    for (std::thread& connection : connections_) {
        connection.join();
    }
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

std::string TileHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TileHttpServer::Paths() const {
    const std::lock_guard lock(mutex_);
    return paths_;
}

std::vector<std::string> TileHttpServer::UserAgents() const {
    const std::lock_guard lock(mutex_);
    return agents_;
}

void TileHttpServer::Accept() {
    for (;;) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN) != 0) {
            return;
        }
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            connections_.emplace_back([this, connection] { Serve(connection); });
        }
    }
}

// Requests one after the other until the client closes or the server ends.
void TileHttpServer::Serve(int connection) {
    const int now = ++open_;
    // Raises most_ to `now` unless it is already as high. A failed exchange loads the current
    // value into `most`, so the comparison is made again with what another thread has just stored.
    for (int most = most_; now > most && !most_.compare_exchange_weak(most, now);) {
    }
    std::string pending;
    char buffer[4096];
    for (;;) {
        std::size_t end = pending.find("\r\n\r\n");
        while (end == std::string::npos) {
            pollfd waits[2] = {{connection, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN) != 0) {
                // Leaves the inner loop alone; `end` is still npos, which then ends the outer one.
                break;
            }
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            pending.append(buffer, static_cast<std::size_t>(got));
            end = pending.find("\r\n\r\n");
        }
        if (end == std::string::npos) {
            break;
        }
        // Keeps the line break of the last header, which HeaderValue needs to find the end of its
        // value. The erase also drops the blank line and leaves what has arrived of the next
        // request.
        const std::string head = pending.substr(0, end + 2);
        pending.erase(0, end + 4);
        // Takes what stands between the first two spaces: "/5/0/3.png" from "GET /5/0/3.png
        // HTTP/1.1".
        const std::size_t pathFrom = head.find(' ') + 1;
        const std::string path = head.substr(pathFrom, head.find(' ', pathFrom) - pathFrom);
        {
            const std::lock_guard lock(mutex_);
            paths_.push_back(path);
            agents_.push_back(HeaderValue(head, "user-agent"));
        }
        const Answer answer = answer_(path);
        const std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " X\r\n" +
                                     "Content-Length: " + std::to_string(answer.body.size()) +
                                     "\r\n" + answer.headers + "\r\n" + answer.body;
        if (!SendAll(connection, response)) {
            break;
        }
    }
    close(connection);
    --open_;
}

}  // namespace tarvelin::test

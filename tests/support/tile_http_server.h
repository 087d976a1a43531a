#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvelin::test {

// An HTTP/1.1 server on 127.0.0.1 for tile tests: each request's path is answered by `answer`,
// connections are kept open as clients ask, and what came is recorded.
class TileHttpServer {
  public:
    struct Answer {
        int status = 200;
        std::string body;
        std::string headers;  // extra lines, each ending in "\r\n"
    };
    using Answering = std::function<Answer(const std::string& path)>;

    explicit TileHttpServer(Answering answer);
    ~TileHttpServer();
    TileHttpServer(const TileHttpServer&) = delete;
    TileHttpServer& operator=(const TileHttpServer&) = delete;

    // "http://127.0.0.1:PORT" followed by `path`.
    std::string Url(const std::string& path) const;
    std::vector<std::string> Paths() const;
    std::vector<std::string> UserAgents() const;
    // The most connections that were open at once.
    int MostConnections() const { return most_; }

  private:
    void Accept();
    void Serve(int connection);

    Answering answer_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
    std::vector<std::string> agents_;
    std::atomic<int> open_{0};
    std::atomic<int> most_{0};
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace tarvelin::test

#pragma once

#include <netinet/in.h>

#include <string>

namespace tarvelin::test {

// A TCP port on 127.0.0.1 that accepts nothing itself: a connection made to it waits in the
// kernel's queue, where Connected() finds it afterwards.
class LoopbackListener {
  public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + port_ + path; }
    const std::string& Port() const { return port_; }
    const sockaddr_in& Address() const { return address_; }
    bool Connected() const;

  private:
    int socket_;
    sockaddr_in address_{};
    std::string port_;
};

}  // namespace tarvelin::test

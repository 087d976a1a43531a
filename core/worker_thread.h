#pragma once

#include <exception>
#include <functional>
#include <thread>
#include <utility>

namespace tarvelin {

// A thread that runs one piece of work and is always joined, also on the way out of an error:
// `stop` makes the work return early (it closes the queue the work waits on). What the work
// throws is kept and thrown again by Join, on the thread that waits for it.
class WorkerThread {
  public:
    WorkerThread(std::function<void()> work, std::function<void()> stop)
        : stop_(std::move(stop)), thread_([this, work = std::move(work)] {
              try {
                  work();
              } catch (...) {
                  failure_ = std::current_exception();
                  stop_();
              }
          }) {}
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread() { Stop(); }

    // Waits for the work to end.
    void Join() {
        if (thread_.joinable()) {
            thread_.join();
        }
        if (failure_) {
            std::rethrow_exception(std::exchange(failure_, nullptr));
        }
    }
    // Ends the work early and waits for it; what it threw is dropped.
    void Stop() {
        if (thread_.joinable()) {
            stop_();
            thread_.join();
        }
    }

  private:
    std::function<void()> stop_;
    std::exception_ptr failure_;
    std::thread thread_;  // last: it starts once the members above are set
};

}  // namespace tarvelin

#pragma once

namespace tarvelin {

// Tells a thread that waits for input to give up: a descriptor that becomes readable once
// raised, to be polled beside the input. Where the system cannot make one, Fd() is -1, which
// poll() passes over, and a wait then lasts until the input itself moves.
class StopSignal {
  public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Safe from any thread, any number of times.
    void Raise();
    int Fd() const { return fd_; }

  private:
    int fd_;
};

}  // namespace tarvelin

#include "ui/job_thread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "ui/dialog_outlets.h"

namespace tarvelin::ui {
namespace {

// How long the user-interface thread waits for the job's next call before it looks after the
// window; well below the outlets' own intervals.
constexpr auto kWaitStep = std::chrono::milliseconds(5);

struct OutletCall {
    enum class Kind { kStatus, kProgress, kMessage };
    Kind kind;
    Text text;
    int position = 0;
    MessageKind messageKind = MessageKind::kNotice;
};

// The job's outlets: its calls, queued for the user-interface thread. Positions that the bar
// would show alike are sent once: the jobs make one call a line.
class RelayOutlets : public Outlets {
  public:
    void SetStatus(const Text& text) override { Post({OutletCall::Kind::kStatus, text}); }

    void SetProgress(int position) override {
        const int shown = std::clamp(position, 0, 100);
        if (shown != lastPosition_) {
            lastPosition_ = shown;
            Post({OutletCall::Kind::kProgress, Text(""), shown});
        }
    }

    void ShowMessage(const Text& text, MessageKind kind) override {
        std::unique_lock lock(mutex_);
        calls_.push_back({OutletCall::Kind::kMessage, text, 0, kind});
        const int message = ++messagesPosted_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return messagesAnswered_ >= message || abandoned_; });
    }

    // From the job's thread, after its last call.
    void End() {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }

    // From the user-interface thread: the calls made so far, after waiting up to kWaitStep for
    // one; `ended` once the job has made its last.
    std::deque<OutletCall> Take(bool& ended) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kWaitStep, [&] { return !calls_.empty() || ended_; });
        ended = ended_;
        return std::exchange(calls_, {});
    }

    // From the user-interface thread, once a message has been dismissed.
    void Answered() {
        const std::lock_guard lock(mutex_);
        ++messagesAnswered_;
        changed_.notify_all();
    }

    // From the user-interface thread when it cannot go on: messages no longer wait.
    void Abandon() {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
        changed_.notify_all();
    }

  private:
    void Post(OutletCall call) {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        changed_.notify_all();
    }

    int lastPosition_ = -1;  // the job's thread's own
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<OutletCall> calls_;
    int messagesPosted_ = 0;
    int messagesAnswered_ = 0;
    bool ended_ = false;
    bool abandoned_ = false;
};

void Deliver(const OutletCall& call, DialogOutlets& outlets, RelayOutlets& relay) {
    switch (call.kind) {
        case OutletCall::Kind::kStatus:
            outlets.SetStatus(call.text);
            break;
        case OutletCall::Kind::kProgress:
            outlets.SetProgress(call.position);
            break;
        case OutletCall::Kind::kMessage:
            outlets.ShowMessage(call.text, call.messageKind);
            relay.Answered();
            break;
    }
}

}  // namespace

bool RunOnJobThread(DialogOutlets& outlets, const std::function<bool(Outlets&)>& job) {
    RelayOutlets relay;
    bool result = false;
    std::exception_ptr failure;
    std::thread thread([&] {
        try {
            result = job(relay);
        } catch (...) {
            failure = std::current_exception();
        }
        relay.End();
    });
    try {
        for (bool ended = false; !ended;) {
            for (const OutletCall& call : relay.Take(ended)) {
                Deliver(call, outlets, relay);
            }
            outlets.KeepAlive();
        }
    } catch (...) {
        relay.Abandon();
        thread.join();
        throw;
    }
    thread.join();
    outlets.Flush();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return result;
}

}  // namespace tarvelin::ui

#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace tarvelin {

// Hands blocks from one thread to another. A fixed number of blocks goes round: the producer
// takes an empty one, fills it and puts it in; the consumer takes it out and gives it back
// empty. So a run keeps the same few blocks however long its input, and a fast producer waits
// for a slow consumer.
template <typename Block>
class BlockQueue {
  public:
    explicit BlockQueue(std::size_t blocks) {
        for (std::size_t i = 0; i < blocks; ++i) {
            empty_.push_back(std::make_unique<Block>());
        }
    }

    // Producer: a block to fill; null once the queue is closed.
    std::unique_ptr<Block> TakeEmpty() { return Take(empty_, false); }
    void PutFull(std::unique_ptr<Block> block) { Put(full_, std::move(block)); }
    // Producer: no more blocks will come.
    void Finish() {
        const std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }

    // Consumer: the next filled block; null once all have been taken after Finish, or once
    // the queue is closed.
    std::unique_ptr<Block> TakeFull() { return Take(full_, true); }
    void GiveBack(std::unique_ptr<Block> block) { Put(empty_, std::move(block)); }

    // Either side: stop now. Blocked and later calls return null.
    void Close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

  private:
    std::unique_ptr<Block> Take(std::deque<std::unique_ptr<Block>>& from, bool endsAtFinish) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock,
                      [&] { return closed_ || !from.empty() || (endsAtFinish && finished_); });
        if (closed_ || from.empty()) {
            return nullptr;
        }
        auto block = std::move(from.front());
        from.pop_front();
        return block;
    }

    void Put(std::deque<std::unique_ptr<Block>>& to, std::unique_ptr<Block> block) {
        const std::lock_guard lock(mutex_);
        to.push_back(std::move(block));
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Block>> empty_;
    std::deque<std::unique_ptr<Block>> full_;
    bool finished_ = false;
    bool closed_ = false;
};

}  // namespace tarvelin

/*
 * Passes verdicts between two threads in blocks that no longer change once published. Ordinal
 * 65537 is thus entry 1 of block 1.
 */
#include "cli/point_verdicts.h"

namespace tarvelin::cli {

void PointVerdicts::Add(bool flagged) {
    filling_.push_back(flagged);
    if (filling_.size() == kBlock) {
        Publish();
    }
}

void PointVerdicts::Finish() {
    // Publish locks the mutex itself, so it must run before the lock here; the last, partly filled
    // block is then in place before `finished_` ends any wait.
    Publish();
    const std::lock_guard lock(mutex_);
    finished_ = true;
    published_.notify_all();
}

void PointVerdicts::Publish() {
    if (filling_.empty()) {
        return;
    }
    auto block = std::make_unique<const std::vector<bool>>(std::move(filling_));
    filling_.clear();
    const std::lock_guard lock(mutex_);
    blocks_.push_back(std::move(block));
    published_.notify_all();
}

bool PointVerdicts::Flagged(std::uint64_t ordinal) {
    const std::uint64_t index = ordinal / kBlock;
    if (index >= seen_.size()) {
        std::unique_lock lock(mutex_);
        published_.wait(lock, [&] { return index < blocks_.size() || finished_; });
        // Copying the block pointers lets later lookups in these blocks go without the lock; the
        // blocks stay put when `blocks_` grows.
        for (std::size_t i = seen_.size(); i < blocks_.size(); ++i) {
            seen_.push_back(blocks_[i].get());
        }
        if (index >= seen_.size()) {
            return false;
        }
    }
    const std::vector<bool>& block = *seen_[index];
    const std::uint64_t at = ordinal % kBlock;
    return at < block.size() && block[at];
}

}  // namespace tarvelin::cli

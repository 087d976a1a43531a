#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvelin::cli {

// The check's verdict on each point, handed from the thread that checks a list to the map's
// drawing pass as it comes, a block at a time: the drawing waits only where it overtakes the
// check, so the check costs the map no time of its own.
class PointVerdicts {
  public:
    // The checking thread's: one verdict per point, in order, then Finish() whatever happened.
    void Add(bool flagged);
    void Finish();

    // The drawing thread's: the verdict on point `ordinal`, waiting for it; false past the last.
    bool Flagged(std::uint64_t ordinal);

  private:
    static constexpr std::size_t kBlock = 1 << 16;

    void Publish();

    std::vector<bool> filling_;  // the checking thread's block
    std::mutex mutex_;
    std::condition_variable published_;
    std::vector<std::unique_ptr<const std::vector<bool>>> blocks_;  // under mutex_
    bool finished_ = false;                                         // under mutex_
    std::vector<const std::vector<bool>*> seen_;                    // the drawing thread's
};

}  // namespace tarvelin::cli

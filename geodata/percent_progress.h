#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

namespace tarvelin::geodata {

// Progress in percent of a known total: `report` is called each time the share done reaches
// another whole percent, never with the same value twice. An empty `report` or an unknown
// (zero) total reports nothing.
class PercentProgress {
  public:
    PercentProgress(std::function<void(int)> report, std::uint64_t total)
        : report_(std::move(report)), total_(total) {}

    void Done(std::uint64_t done) {
        if (!report_ || total_ == 0) {
            return;
        }
        const int percent = static_cast<int>(std::min<std::uint64_t>(done, total_) * 100 / total_);
        if (percent != shown_) {
            shown_ = percent;
            report_(percent);
        }
    }

  private:
    std::function<void(int)> report_;
    std::uint64_t total_;
    int shown_ = -1;
};

}  // namespace tarvelin::geodata

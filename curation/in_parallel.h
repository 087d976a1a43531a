#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <future>
#include <vector>

namespace tarvelin::curation {

// The work of a step over all points is shared by this many threads.
inline constexpr std::size_t kThreads = 4;

// Runs `work` on kThreads parts of 0..count at once, each given its number and its range
// [begin, end); what a part throws is thrown here once all have ended.
inline void InParallel(std::size_t count,
                       const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
    std::vector<std::future<void>> parts;
    for (std::size_t part = 0; part < kThreads; ++part) {
        parts.push_back(std::async(std::launch::async, work, part, count * part / kThreads,
                                   count * (part + 1) / kThreads));
    }
    for (auto& part : parts) {
        part.wait();
    }
    for (auto& part : parts) {
        part.get();
    }
}

// std::sort of `items` by `less`: the parts sorted at once, then merged pairwise.
template <typename T, typename Less>
void ParallelSort(std::vector<T>& items, Less less) {
    const auto at = [&items](std::size_t part) {
        return items.begin() + static_cast<std::ptrdiff_t>(items.size() * part / kThreads);
    };
    InParallel(items.size(), [&](std::size_t part, std::size_t, std::size_t) {
        std::sort(at(part), at(part + 1), less);
    });
    static_assert(kThreads == 4);
    auto left =
        std::async(std::launch::async, [&] { std::inplace_merge(at(0), at(1), at(2), less); });
    std::inplace_merge(at(2), at(3), at(4), less);
    left.get();
    std::inplace_merge(at(0), at(2), at(4), less);
}

}  // namespace tarvelin::curation

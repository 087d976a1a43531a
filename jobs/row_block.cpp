/*
 * Packs the values end to end in one string and records where each one stops, so a value begins
 * where the one before it ended.
 */
#include "jobs/row_block.h"

namespace tarvelin {

void RowBlock::Clear() {
    texts_.clear();
    ends_.clear();
}

void RowBlock::AddRow(const std::array<std::string_view, kColumns>& values) {
    for (const std::string_view value : values) {
        texts_ += value;
        // An empty value repeats the previous end: "ab", "", "c" give 2, 2, 3.
        ends_.push_back(texts_.size());
    }
}

std::string_view RowBlock::Value(std::size_t row, std::size_t column) const {
    const std::size_t i = row * kColumns + column;
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(texts_).substr(begin, ends_[i] - begin);
}

void RowBlock::Views(std::vector<std::string_view>& views) const {
    views.clear();
    std::size_t begin = 0;
    for (const std::size_t end : ends_) {
        views.push_back(std::string_view(texts_).substr(begin, end - begin));
        begin = end;
    }
}

}  // namespace tarvelin

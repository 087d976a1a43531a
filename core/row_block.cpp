/*
 * Packs the texts of many rows into one string and finds each again by its end alone: a value
 * begins where the one before it ended, so empty values need no mark.
 */
#include "core/row_block.h"

namespace tarvelin {

void RowBlock::Clear() {
    texts_.clear();
    ends_.clear();
}

void RowBlock::AddRow(const PointRow& row) {
    for (const std::string_view value :
         {row.Id, row.Latit, row.Lonit, row.Speet, row.Angle, row.Type}) {
        texts_ += value;
        ends_.push_back(texts_.size());
    }
}

// `row` must be below Rows(). Latit of row 2 is value 2 * 6 + 1 = 13 and runs from ends_[12] to
// ends_[13].
PointRow RowBlock::Row(std::size_t row) const {
    const std::size_t first = row * kColumns;
    const auto value = [&](std::size_t column) {
        const std::size_t i = first + column;
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(texts_).substr(begin, ends_[i] - begin);
    };
    return {value(0), value(1), value(2), value(3), value(4), value(5)};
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

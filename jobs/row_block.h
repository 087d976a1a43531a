#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// Rows of DemoTable's six texts in one buffer: the values of a whole block cost no allocation
// of their own, and the room is kept when the block is cleared and filled again.
class RowBlock {
  public:
    static constexpr std::size_t kColumns = 6;

    void Clear();
    void AddRow(const std::array<std::string_view, kColumns>& values);
    std::size_t Rows() const { return ends_.size() / kColumns; }
    std::size_t Bytes() const { return texts_.size(); }
    // Valid until the block is changed.
    std::string_view Value(std::size_t row, std::size_t column) const;
    // Every value, row after row, into `views`; valid until the block is changed.
    void Views(std::vector<std::string_view>& views) const;

  private:
    std::string texts_;
    std::vector<std::size_t> ends_;  // where each value ends in texts_
};

}  // namespace tarvelin

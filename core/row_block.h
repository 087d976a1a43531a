#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/point_row.h"

namespace tarvelin {

// Enough rows to share the cost of handing a block on, few enough to keep little in memory.
inline constexpr std::size_t kRowsPerBlock = 4096;
inline constexpr std::size_t kBytesPerBlock = 1 << 20;
// Blocks going round between a job's two threads: enough for neither to wait on the other's
// short stalls.
inline constexpr std::size_t kBlocksInFlight = 16;

// Rows of DemoTable's six texts in one buffer, in DemoTable's column order: the values of a whole
// block cost no allocation of their own, and the room is kept when the block is cleared and filled
// again.
class RowBlock {
  public:
    static constexpr std::size_t kColumns = 6;

    void Clear();
    void AddRow(const PointRow& row);
    std::size_t Rows() const { return ends_.size() / kColumns; }
    std::size_t Bytes() const { return texts_.size(); }
    // Valid until the block is changed.
    PointRow Row(std::size_t row) const;
    // Every value, row after row, into `views`; valid until the block is changed.
    void Views(std::vector<std::string_view>& views) const;

  private:
    std::string texts_;
    std::vector<std::size_t> ends_;  // where each value ends in texts_
};

}  // namespace tarvelin

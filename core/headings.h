#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// The headings of one point, held without allocating: a run expands millions of points. Entries
// view the angle text given to ExpandHeadings (which must outlive them) or the list itself.
class HeadingList {
  public:
    HeadingList() = default;
    HeadingList(const HeadingList&) = delete;
    HeadingList& operator=(const HeadingList&) = delete;

    std::size_t size() const { return size_; }
    std::string_view operator[](std::size_t i) const { return headings_[i]; }
    const std::string_view* begin() const { return headings_.data(); }
    const std::string_view* end() const { return headings_.data() + size_; }

  private:
    friend void ExpandHeadings(std::string_view, std::string_view, HeadingList&);

    std::array<std::string_view, 9> headings_;
    std::size_t size_ = 0;
    char opposite_[12] = {};  // "-2147483648" and more
};

// Mode "0": the nine compass headings; mode "2": the heading and its opposite; any other mode:
// the heading alone. Modes are compared exactly, without trimming.
void ExpandHeadings(std::string_view mode, std::string_view angle, HeadingList& headings);
std::vector<std::string> ExpandHeadings(std::string_view mode, std::string_view angle);

}  // namespace tarvelin

#pragma once

#include <cstddef>
#include <string_view>

namespace tarvelin {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the well-formed UTF-8 sequence at the start of `bytes` (not empty), or 0.
std::size_t Utf8SequenceLength(std::string_view bytes);

}  // namespace tarvelin

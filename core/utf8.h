#pragma once

#include <cstddef>
#include <string_view>

namespace tarvelin {

// The length of the well-formed UTF-8 sequence at the start of `bytes` (not empty), or 0.
std::size_t Utf8SequenceLength(std::string_view bytes);

}  // namespace tarvelin

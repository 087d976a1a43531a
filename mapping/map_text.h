#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

// cairo draws UTF-8 only and refuses the whole text otherwise; file names are bytes. Each byte
// that does not belong to a well-formed sequence becomes '?'.
std::string ValidUtf8(std::string_view bytes);

}  // namespace tarvelin

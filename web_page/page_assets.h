#pragma once

#include <string_view>

namespace tarvelin {

// What every page carries inline, as the build read it (web_page/embed_text.cmake): none of
// them holds a text that would end its element.
extern const std::string_view kLeafletScript;
extern const std::string_view kLeafletStyle;
extern const std::string_view kPageScript;
extern const std::string_view kPageStyle;

}  // namespace tarvelin

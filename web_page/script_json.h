#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace tarvelin {

// The JSON text of `value` for a data block (<script type="application/json">) of a page, read
// back with JSON.parse. Bytes that are not UTF-8 become U+FFFD, and every '<', '>' and '&'
// (which JSON allows only inside strings) is written as its \u escape: no text of a point list
// can end the element, open a comment or be read as markup, whatever it holds.
std::string ScriptJson(const nlohmann::json& value);

}  // namespace tarvelin

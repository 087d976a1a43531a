/*
 * Dumps a JSON value to compact text, then escapes its markup characters bytewise.
 */
#include "web_page/script_json.h"

#include <nlohmann/json.hpp>

namespace tarvelin {

std::string ScriptJson(const nlohmann::json& value) {
    // The default strict handler would throw on invalid UTF-8.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string safe;
    safe.reserve(text.size());
    // Going byte by byte is sound: multi-byte UTF-8 sequences contain no ASCII bytes.
    for (const char c : text) {
        switch (c) {
            case '<':
                safe += "\\u003c";
                break;
            case '>':
                safe += "\\u003e";
                break;
            case '&':
                safe += "\\u0026";
                break;
            default:
                safe += c;
        }
    }
    return safe;
}

}  // namespace tarvelin

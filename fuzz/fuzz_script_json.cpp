// Any bytes as the texts of a list in a page's data block: the JSON holds no '<', '>' or '&'
// (so nothing can end the element or become markup), parses, and gives back every text that is
// UTF-8 as it was.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "fuzz/fuzz_support.h"
#include "web_page/script_json.h"

namespace {

bool IsUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = tarvelin::Utf8SequenceLength(bytes);
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tarvelin::fuzz::Require;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string json =
        tarvelin::ScriptJson(nlohmann::json::array({text, nlohmann::json{{text, text}}}));
    Require(json.find_first_of("<>&") == std::string::npos, "a '<', '>' or '&' in the block");
    const nlohmann::json back = nlohmann::json::parse(json, nullptr, false);
    Require(!back.is_discarded(), "a block that is not JSON");
    if (IsUtf8(text)) {
        Require(back[0] == text && back[1][text] == text, "a text that did not come back");
    }
    return 0;
}

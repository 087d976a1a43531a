#include "web_page/script_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace tarvelin {
namespace {

// Whatever a list's texts hold, the data block holds no character that could end the element,
// open a comment or start markup, and reads back as the same texts.
using namespace std::string_literals;

TEST(ScriptJson, NoTextEndsTheElementAndEveryTextReadsBack) {
    const std::string texts[] = {
        "</script><script>alert(1)</script>",
        "<!-- <script>",
        "</SCRIPT >",
        "<img src=x onerror=alert(1)>",
        "a & b &amp; \"quoted\" \\ back",
        "\u2028 line separator \u2029",
        "tab\there, NUL \0 too"s,
    };
    for (const std::string& text : texts) {
        const std::string json = ScriptJson(nlohmann::json::array({text, {{"key<>&", text}}}));
        EXPECT_EQ(json.find_first_of("<>&"), std::string::npos) << json;
        const nlohmann::json back = nlohmann::json::parse(json);
        EXPECT_EQ(back[0], text);
        EXPECT_EQ(back[1]["key<>&"], text);
    }
}

// Bytes that are not UTF-8 (a list in another encoding) still make a page that opens.
TEST(ScriptJson, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    EXPECT_EQ(nlohmann::json::parse(ScriptJson("caf\xe9 <\xff>")), "caf\uFFFD <\uFFFD>");
}

}  // namespace
}  // namespace tarvelin

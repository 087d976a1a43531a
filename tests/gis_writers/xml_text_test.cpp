/*
 * Checks the program's XML escape twice: against texts written out by hand, and against GDAL's own
 * escape on random bytes.
 */
#include "gis_writers/xml_text.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tarvelin {
namespace {

// The brackets make an empty result visible and show that the text is appended to what the string
// already holds.
std::string Xml(std::string_view text) {
    std::string out = "[";
    AppendXmlText(out, text);
    return out + "]";
}

TEST(XmlTextTest, EscapesWhatXmlCannotHoldAsItIs) {
    // Control bytes vanish except tab, line feed and carriage return, the apostrophe stays, and a
    // byte order mark becomes a reference wherever it stands. Two of its three bytes alone pass
    // unchanged.
    const struct {
        std::string text;
        std::string xml;
    } cases[] = {
        {"", "[]"},
        {"plain 42", "[plain 42]"},
        {"a<b&c>\"d'", "[a&lt;b&amp;c&gt;&quot;d']"},
        {"&amp;", "[&amp;amp;]"},
        {"\t1\n2\r", "[\t1\n2\r]"},
        {"\x01x\x1f", "[x]"},
        {"\xEF\xBB\xBF"
         "a\xEF\xBB\xBF",
         "[&#xFEFF;a&#xFEFF;]"},
        {"\xEF\xBB", "[\xEF\xBB]"},
        {"\xE4\xB8\xAD\xC3\xA9\x7F", "[\xE4\xB8\xAD\xC3\xA9\x7F]"},
    };
    for (const auto& [text, xml] : cases) {
        EXPECT_EQ(Xml(text), xml) << text;
    }
}

// The writers' escape and GDAL's, which wrote these files before, agree on any bytes but NUL.
TEST(XmlTextTest, AgreesWithGdalOnRandomBytes) {
    std::mt19937 random(20240229);
    // The count of 13 takes the first literal without its closing NUL. The bytes of the byte order
    // mark are drawn singly, so broken marks turn up as well.
    const std::string alphabet =
        std::string("a<>&\"'\t\n\r\x01\x1f\x7f ", 13) + "\xEF\xBB\xBF\xC3\xA9\x80\xFF;,0";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (std::size_t n = random() % 12; n > 0; --n) {
            text += alphabet[random() % alphabet.size()];
        }
        char* gdal = CPLEscapeString(text.c_str(), static_cast<int>(text.size()), CPLES_XML);
        std::string ours;
        AppendXmlText(ours, text);
        ASSERT_EQ(ours, gdal) << text;
        CPLFree(gdal);
    }
}

}  // namespace
}  // namespace tarvelin

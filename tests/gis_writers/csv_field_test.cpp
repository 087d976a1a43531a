#include "gis_writers/csv_field.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <gtest/gtest.h>

#include <string>

namespace tarvelin {
namespace {

std::string Field(std::string_view text, bool numbersQuoted) {
    std::string out;
    AppendGisCsvField(out, text, numbersQuoted);
    return out;
}

TEST(GisCsvFieldTest, QuotesWhatAReaderWouldSplitOrTakeForANumber) {
    const struct {
        const char* text;
        const char* plain;   // as a name in the header
        const char* quoted;  // as a value
    } cases[] = {
        {"x", "x", "x"},
        {"", "", ""},
        {"60", "60", "\"60\""},
        {"+2", "+2", "\"+2\""},
        {"1e2", "1e2", "\"1e2\""},
        {"speed;type", "\"speed;type\"", "\"speed;type\""},
        {"a,b", "\"a,b\"", "\"a,b\""},
        {"\t2.5", "\"\t2.5\"", "\"\t2.5\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"a\nb", "\"a\nb\"", "\"a\nb\""},
        {" 3 ", " 3 ", "\" 3 \""},
        {"1e+400", "1e+400", "1e+400"},  // no number: it overflows
    };
    for (const auto& [text, plain, quoted] : cases) {
        EXPECT_EQ(Field(text, false), plain) << text;
        EXPECT_EQ(Field(text, true), quoted) << text;
    }
}

// Every text of up to four bytes of an alphabet of the number grammar's pieces, and a few longer
// ones around the overflow test: what GDAL takes for a number, and how it quotes, agree.
TEST(GisCsvFieldTest, AgreesWithGdalOnEveryShortText) {
    const std::string alphabet = "0+-.eDE x\t;\"";
    std::vector<std::string> texts = {"1e+400", "1e400",    "1e-400", "1d+999",  "1E+308",
                                      "1e+30 ", " 1e+3000", "9e9999", "1.5e+20", "1e+0400"};
    std::vector<std::string> shorter = {""};
    for (int length = 1; length <= 4; ++length) {
        std::vector<std::string> longer;
        for (const std::string& text : shorter) {
            for (const char c : alphabet) {
                longer.push_back(text + c);
            }
        }
        texts.insert(texts.end(), longer.begin(), longer.end());
        shorter = std::move(longer);
    }
    for (const std::string& text : texts) {
        const bool gdalNumber = CPLGetValueType(text.c_str()) != CPL_VALUE_STRING;
        ASSERT_EQ(LooksLikeNumber(text), gdalNumber) << "[" << text << "]";
        char* gdal =
            CPLEscapeString(text.c_str(), -1, gdalNumber ? CPLES_CSV_FORCE_QUOTING : CPLES_CSV);
        ASSERT_EQ(Field(text, true), gdal) << "[" << text << "]";
        CPLFree(gdal);
    }
}

}  // namespace
}  // namespace tarvelin

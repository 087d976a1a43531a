#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

// Whether GIS tools take `text` for a number, as GDAL's CSV reader and writer tell numbers from
// texts: white space around it allowed, a sign, digits with one point, one exponent with 'e' or
// 'd' (in either case) right after a digit and before a digit or a sign; not an exponent of more
// than three characters that overflows. Laxer than a number's grammar: "+", "-", "." and "1e+"
// are numbers here too.
bool LooksLikeNumber(std::string_view text);

// `text` as one field of a CSV file for GIS tools: between double quotes, its own doubled, where
// it holds a comma, a semicolon, a tab, a double quote or a line end, or where `numbersQuoted`
// and it looks like a number (so that a reader keeps it as a text); as it is otherwise.
void AppendGisCsvField(std::string& out, std::string_view text, bool numbersQuoted);

}  // namespace tarvelin

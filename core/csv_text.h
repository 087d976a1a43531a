#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

// `text` as one CSV field: between double quotes, its own doubled, where it holds a comma, a
// double quote or a line end; as it is otherwise.
std::string CsvField(std::string_view text);
// `text` between double quotes, its own doubled.
void AppendQuotedCsvField(std::string& out, std::string_view text);

}  // namespace tarvelin

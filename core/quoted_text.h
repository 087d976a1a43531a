#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

// A text of a file for a report: between double quotes, with control bytes as \xNN and quotes
// and backslashes escaped, so that no text can move the cursor or hide part of the report.
// Other bytes pass as they are.
std::string QuotedText(std::string_view text);

}  // namespace tarvelin

/*
 * Quotes text for CSV only where a separator, quote or line end requires it.
 */
#include "core/csv_text.h"

namespace tarvelin {

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted;
    AppendQuotedCsvField(quoted, text);
    return quoted;
}

void AppendQuotedCsvField(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos;
         quote = text.find('"')) {
        // Copies up to and including the quote, then adds its double: `a"b` becomes `"a""b"`.
        out.append(text.substr(0, quote + 1)).append(1, '"');
        text.remove_prefix(quote + 1);
    }
    out.append(text).append(1, '"');
}

}  // namespace tarvelin

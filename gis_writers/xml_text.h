#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

// `text` as the content of an XML element or attribute, as GIS tools write it into GPX and KML:
// '&', '<', '>' and '"' as entities, a byte order mark (U+FEFF) as "&#xFEFF;" (readers would
// take it for the file's), and control characters XML cannot hold (all below 0x20 but tab, line
// feed and carriage return) dropped. `text` is UTF-8; every other byte is kept as it is.
void AppendXmlText(std::string& out, std::string_view text);

}  // namespace tarvelin

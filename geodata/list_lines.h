#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "io/point_list.h"

namespace tarvelin::geodata {

// The header line an import writes.
inline constexpr std::string_view kListHeaderLine = "IDX,X,Y,TYPE,SPEED,DirType,Direction\r\n";

// Appends the seven slots as one CR LF line that the jobs read back into the same slots: an
// empty last slot gets a comma of its own, as a line ending in a comma would leave it as it
// was.
void AppendListLine(const FieldSlots& slots, std::string& out);

// Whether `path` is a point list rather than a GIS file: its first line is a header line (its
// first field is "IDX"), whatever the extension.
bool StartsWithListHeader(const std::filesystem::path& path);

// Whether the first line of `path` holds a comma, as a point list's does.
bool FirstLineHasComma(const std::filesystem::path& path);

// Writes the points of the point list `source` to `points` as the jobs read them: one line per
// point, with the slots each line leaves (a short or empty line takes the rest from the line
// before). `count` is the number of points. False, with `error` naming the file and the
// reason, when it cannot be read or written; nothing is written then.
bool CopyPointList(const std::filesystem::path& source, const std::filesystem::path& points,
                   std::uint64_t& count, std::string& error);

}  // namespace tarvelin::geodata

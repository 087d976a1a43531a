#include "geodata/list_lines.h"

#include "io/point_source.h"

namespace tarvelin::geodata {

void AppendListLine(const FieldViews& slots, std::string& out) {
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if (slot > 0) {
            out += ',';
        }
        out += slots[slot];
    }
    if (slots.back().empty()) {
        out += ',';
    }
    out += "\r\n";
}

bool StartsWithListHeader(const std::filesystem::path& path) {
    PointListFile reader;
    std::string ignored;
    PointLine line;
    return reader.Open(path, ignored) && reader.Next(line) && line.IsHeader();
}

bool FirstLineHasComma(const std::filesystem::path& path) {
    PointListFile reader;
    std::string ignored;
    PointLine line;
    return reader.Open(path, ignored) && reader.Next(line) &&
           line.text.find(',') != std::string::npos;
}

bool CopyPointList(const std::filesystem::path& source, ListSink& out, std::uint64_t& count,
                   std::string& error) {
    count = 0;
    PointListFile reader;
    if (!reader.Open(source, error) || !out.Open(error)) {
        return false;
    }
    out.Write(kListHeaderLine);
    PointLine line;
    std::string lines;
    while (reader.Next(line)) {
        if (line.IsHeader()) {
            continue;
        }
        AppendListLine(line.slots, lines);
        ++count;
        if (lines.size() >= (1 << 16)) {
            out.Write(lines);
            lines.clear();
        }
    }
    if (reader.Failed()) {
        error = reader.Error();
        return false;
    }
    out.Write(lines);
    return out.Commit(error);
}

}  // namespace tarvelin::geodata

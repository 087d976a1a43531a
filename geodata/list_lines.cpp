/*
 * Writes slots as list lines, probes a file's first line, and copies a whole list into a sink. The
 * copy opens the source before the sink, so an unreadable source leaves the sink unopened.
 */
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
    // Slots 1 to 6 and an empty seventh give "1,2,3,4,5,6,,".
    if (slots.back().empty()) {
        out += ',';
    }
    out += "\r\n";
}

bool StartsWithListHeader(const std::filesystem::path& path) {
    PointListFile reader;
    PointLine line;
    return reader.Open(path) && reader.Next(line) && line.IsHeader();
}

bool FirstLineHasComma(const std::filesystem::path& path) {
    PointListFile reader;
    PointLine line;
    return reader.Open(path) && reader.Next(line) && line.text.find(',') != std::string::npos;
}

Status CopyPointList(const std::filesystem::path& source, ListSink& out, std::uint64_t& count) {
    count = 0;
    PointListFile reader;
    if (Status opened = reader.Open(source); !opened) {
        return opened;
    }
    if (Status opened = out.Open(); !opened) {
        return opened;
    }
    out.Write(kListHeaderLine);
    PointLine line;
    std::string lines;
    while (reader.Next(line)) {
        // Headers are dropped wherever they occur and not counted; the one written above stands
        // for them.
        if (line.IsHeader()) {
            continue;
        }
        AppendListLine(line.slots, lines);
        ++count;
        // Lines go out in batches of about 64 KiB, so memory stays bounded for long lists.
        if (lines.size() >= (1 << 16)) {
            out.Write(lines);
            lines.clear();
        }
    }
    // The loop ends on a read error as well as at the end, so the status must be checked before
    // Commit.
    if (!reader.ReadStatus()) {
        return reader.ReadStatus();
    }
    out.Write(lines);
    return out.Commit();
}

}  // namespace tarvelin::geodata

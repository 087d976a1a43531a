/*
 * Writes point list lines and tells point lists from other files. CopyPointList takes the lines
 * from a PointListFile, has AppendListLine put each together and passes them to the sink in
 * blocks. The two checks on a path read only as much as they need for an answer, and a file that
 * cannot be opened counts as a no.
 */
#include "geodata/list_lines.h"

#include "core/utf8.h"
#include "io/read_descriptor.h"
#include "point_list/point_source.h"

namespace tarvelin::geodata {

const std::string& ListHeaderLine() {
    // Built on the first call and kept, so the reference stays valid.
    static const std::string line = HeaderLine() + "\r\n";
    return line;
}

void AppendListLine(const FieldViews& slots, std::string& out) {
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        if (slot > 0) {
            out += ',';
        }
        out += slots[slot];
    }
    // Slots a to f with an empty seventh give "a,b,c,d,e,f,,": one comma before the empty slot and
    // one after it.
    if (slots.back().empty()) {
        out += ',';
    }
    out += "\r\n";
}

namespace {

// Up to `size` bytes from the start of `path`, fewer at its end; empty when it cannot be read.
std::string Start(const std::filesystem::path& path, std::size_t size) {
    ReadDescriptor file;
    std::string start(size, '\0');
    std::size_t got = 0;
    if (file.Open(path)) {
        // One read may give fewer bytes than asked for, so reading goes on until the size is
        // reached, the file ends or a read fails.
        while (got < size) {
            const Result<std::size_t> read = file.Read(start.data() + got, size - got);
            if (!read || *read == 0) {
                break;
            }
            got += *read;
        }
    }
    start.resize(got);
    return start;
}

}  // namespace

// Told from the first bytes alone: a file without a line break (a sparse file of NULs) is
// never read whole.
bool StartsWithListHeader(const std::filesystem::path& path) {
    std::string_view start;
    // The five bytes after the mark hold "IDX" and a CR LF, the longest ending looked for below.
    const std::string bytes = Start(path, kByteOrderMark.size() + 5);
    start = bytes;
    if (start.starts_with(kByteOrderMark)) {
        start.remove_prefix(kByteOrderMark.size());
    }
    if (!start.starts_with("IDX")) {
        return false;
    }
    start.remove_prefix(3);
    // "IDX" must be the whole first field: "IDX,A" passes, "IDX1,A" does not. Nothing after it
    // means the file ends there.
    return start.empty() || start.starts_with(',') || start.starts_with('\n') ||
           start.starts_with("\r\n");
}

bool FirstLineHasComma(const std::filesystem::path& path) {
    ReadDescriptor file;
    if (!file.Open(path)) {
        return false;
    }
    std::string buffer(1 << 16, '\0');
    for (;;) {
        const Result<std::size_t> read = file.Read(buffer.data(), buffer.size());
        if (!read || *read == 0) {
            return false;
        }
        const std::string_view chunk(buffer.data(), *read);
        // Whichever comes first decides. Both are single bytes, so neither can be split between
        // two chunks.
        const std::size_t end = chunk.find_first_of(",\n");
        if (end != std::string_view::npos) {
            return chunk[end] == ',';
        }
    }
}

Status CopyPointList(const std::filesystem::path& source, ListSink& out, std::uint64_t& count) {
    count = 0;
    PointListFile reader;
    if (Status opened = reader.Open(source); !opened) {
        return opened;
    }
    // The source is opened first, so one that cannot be opened leaves the sink untouched.
    if (Status opened = out.Open(); !opened) {
        return opened;
    }
    out.Write(ListHeaderLine());
    PointLine line;
    std::string lines;
    while (reader.Next(line)) {
        // Header lines are dropped wherever they stand and are not counted, as the list already
        // has its own.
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
    // The loop also ends when reading fails, so this has to be asked before Commit puts a
    // shortened list in place.
    if (!reader.ReadStatus()) {
        return reader.ReadStatus();
    }
    out.Write(lines);
    return out.Commit();
}

}  // namespace tarvelin::geodata

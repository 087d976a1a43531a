#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/status.h"
#include "io/output_file.h"
#include "point_list/point_list.h"

namespace tarvelin::geodata {

// The header line an import writes, with its CR LF.
const std::string& ListHeaderLine();

// Appends the seven slots as one CR LF line that the jobs read back into the same slots: an
// empty last slot gets a comma of its own, as a line ending in a comma would leave it as it
// was.
void AppendListLine(const FieldViews& slots, std::string& out);

// Whether `path` is a point list rather than a GIS file: its first line is a header line (its
// first field is "IDX"), whatever the extension.
bool StartsWithListHeader(const std::filesystem::path& path);

// Whether the first line of `path` holds a comma, as a point list's does.
bool FirstLineHasComma(const std::filesystem::path& path);

// Where an import's point list goes: a file, or a temporary copy that a job reads back.
class ListSink {
  public:
    virtual ~ListSink() = default;
    // Called once the source is known to give lines, before the first Write.
    virtual Status Open() = 0;
    virtual void Write(std::string_view lines) = 0;
    // Every line is in place; a failure when any write failed.
    virtual Status Commit() = 0;
};

// Lines kept in memory with what the reader did to the list, for the checks of a reader.
class KeptLines : public ListSink {
  public:
    Status Open() override {
        ++opened;
        return {};
    }
    void Write(std::string_view lines) override { text.append(lines); }
    Status Commit() override {
        committed = true;
        return {};
    }

    int opened = 0;
    std::string text;
    bool committed = false;
};

// A point list file, written through the one output writer: nothing is in place before Commit.
class ListFile : public ListSink {
  public:
    explicit ListFile(std::filesystem::path path) : path_(std::move(path)) {}
    Status Open() override { return out_.Open(path_); }
    void Write(std::string_view lines) override { out_.Write(lines); }
    Status Commit() override { return out_.Commit(); }

  private:
    std::filesystem::path path_;
    OutputFile out_;
};

// Writes the points of the point list `source` to `points` as the jobs read them: one line per
// point, with the slots each line leaves (a short or empty line takes the rest from the line
// before). `count` is the number of points. Fails, naming the file and the reason, when it
// cannot be read or written; nothing is committed then.
Status CopyPointList(const std::filesystem::path& source, ListSink& points, std::uint64_t& count);

}  // namespace tarvelin::geodata

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/same_camera.h"
#include "core/status.h"
#include "curation/type_map.h"
#include "io/output_file.h"
#include "point_list/point_source.h"

namespace tarvelin::curation {

// Text written out is held until it reaches this many bytes.
inline constexpr std::size_t kFlushAt = 1 << 20;

// The points of one or more sources as the rule sees them, one source after another in the
// order given, each in list order.
struct CameraList {
    std::vector<Camera> cameras;
    std::vector<std::uint64_t> lines;   // each point's line, numbered as check numbers them
    std::vector<double> speeds;         // each point's speed, where asked for
    std::vector<std::size_t> firsts;    // each source's first point, and the end
    std::optional<std::string> header;  // the first source's first line, when it is a header

    std::size_t Count(std::size_t source) const { return firsts[source + 1] - firsts[source]; }
    // The source a point came from.
    std::uint32_t SourceOf(std::size_t point) const;
};

// The point the jobs read from `slots`, its type translated by `types`.
Camera CameraOf(const FieldViews& slots, const TypeMap& types);

// Runs `read(source, direct)` for the sources 0..count-1, several at once: in batches, the first
// of each on this thread with `direct` true (every source before it is read and joined then),
// the others on threads of their own; then `join(source)` for each of the batch, in order.
// Stops after the first batch in which a read fails, with the first failure in order.
Status ReadTogether(std::size_t count, const std::function<Status(std::size_t, bool)>& read,
                    const std::function<void(std::size_t)>& join);

// Every point of the sources, header lines skipped, with the speeds when `withSpeeds`. Several
// sources are read at once. A failure names the file and the reason.
Status ReadCameras(const std::vector<const PointInput*>& sources, const TypeMap& types,
                   bool withSpeeds, CameraList& list);

// Reads `source` again and gives each point with its index in ReadCameras' list. Fails, naming
// the file, also when it no longer holds `count` points.
Status ForEachPoint(const PointInput& source, std::size_t count,
                    const std::function<void(std::size_t, const FieldViews&)>& take);

// `slots` with the type translated by `types`; a new type's text is kept in `scratch`.
FieldViews WithTypesMapped(const FieldViews& slots, const TypeMap& types, std::string& scratch);

// Appends the line that ListOutput writes for a point, wherever in the list it falls.
void AppendListPoint(const FieldViews& slots, std::optional<std::uint64_t> id, const TypeMap& types,
                     std::string& out);

// A point list written as the jobs read the points it is given: all seven slots of each, so
// that nothing depends on the lines left out, with the type translated by `types` and, when
// asked, a new id. Written through OutputFile, so it is placed whole or not at all.
class ListOutput {
  public:
    explicit ListOutput(const TypeMap& types) : types_(types) {}

    Status Open(const std::filesystem::path& path) { return file_.Open(path); }
    void Header(std::string_view text);
    void Point(const FieldViews& slots, std::optional<std::uint64_t> id = std::nullopt);
    // Lines that AppendListPoint made, as they are.
    void Lines(std::string_view lines);
    // As OutputFile's: all of it reaches the file, which Place() then puts in place.
    Status Finish();
    Status Place() { return file_.Place(); }

  private:
    void Flush();
    // After the first line went into the buffer.
    void Begun();

    const TypeMap& types_;
    OutputFile file_;
    std::string buffer_;
    bool begun_ = false;
};

// A list's name for a report and a CSV: the file the user named.
std::string SourceName(const PointInput& source);

}  // namespace tarvelin::curation

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "geodata/point_import.h"
#include "geodata/polygon_areas.h"
#include "mapping/polyline.h"

namespace tarvelin::gis_reader {

// What the program and its GIS reader tell each other on a pipe, as frames: a kind byte, the
// payload's length (four bytes) and the payload. Both ends are the same build on the same
// machine, so numbers go in the machine's own order; the program still checks every length,
// as a reader that went wrong may send anything.
enum class FrameKind : std::uint8_t {
    kRequest = 'Q',   // to the reader, once: the source and the options
    kReading = 'D',   // the driver about to read the source
    kProgress = 'P',  // the percentage read
    kLines = 'L',     // lines of the point list, in order; the first opens it
    kBasemap = 'B',   // lines of a basemap, in order
    kPolygons = 'A',  // rings of polygons, in order
    kResult = 'R',    // last: the outcome and the report
};

// Longer frames are refused: lines come in blocks far smaller.
inline constexpr std::size_t kLargestPayload = std::size_t{64} << 20;

std::string Frame(FrameKind kind, std::string_view payload);

// Cuts the bytes of a pipe into frames.
class FrameSplitter {
  public:
    void Append(std::string_view bytes);
    // The next whole frame into `kind` and `payload`; false when none is complete, or when the
    // bytes can be no frame (see Broken()).
    bool Next(FrameKind& kind, std::string& payload);
    bool Broken() const { return broken_; }
    // Whether bytes of an unfinished frame are waiting.
    bool Pending() const { return start_ < pending_.size(); }

  private:
    std::string pending_;
    std::size_t start_ = 0;
    bool broken_ = false;
};

// What the reader is asked to read. Of the options, the layer, the fields, the filter, the
// one driver, the memory budget and the camera reading cross; the callbacks and the stop stay
// with the program.
// What the reader reads of the source.
enum class ReaderAsk : std::uint8_t {
    kPoints,    // its points, as a point list
    kBasemap,   // its lines and polygon outlines, for a map
    kPolygons,  // its polygons, for a filter
};

struct ReaderRequest {
    std::filesystem::path source;
    ReaderAsk ask = ReaderAsk::kPoints;
    geodata::ImportOptions options;
    // The folder of the drivers' temporary files, the only one the reader may write in.
    std::filesystem::path scratch;
};

std::string RequestPayload(const ReaderRequest& request);
bool ParseRequest(std::string_view payload, ReaderRequest& request);

std::string ProgressPayload(int percent);
bool ParseProgress(std::string_view payload, int& percent);

// The lines of a basemap, a part at a time: the points of `lines` from `from` on, as many as a
// payload of about `bytes` holds, a line cut where it fills up; `from` moves on to what is left.
struct BasemapPlace {
    std::size_t line = 0;
    std::size_t point = 0;
};
std::string BasemapPayload(const std::vector<Polyline>& lines, BasemapPlace& from,
                           std::size_t bytes);
// Appends the lines of `payload` to `lines`, a cut one to the line it continues.
bool ParseBasemap(std::string_view payload, std::vector<Polyline>& lines);

// The same for the rings of polygons, each marked where it begins a polygon.
std::string PolygonsPayload(const geodata::PolygonRings& polygons, BasemapPlace& from,
                            std::size_t bytes);
// Appends the rings of `payload` to `polygons`; false also when the first ring begins none.
bool ParsePolygons(std::string_view payload, geodata::PolygonRings& polygons);

std::string ResultPayload(const Status& outcome, const geodata::ImportReport& report);
bool ParseResult(std::string_view payload, Status& outcome, geodata::ImportReport& report);

}  // namespace tarvelin::gis_reader

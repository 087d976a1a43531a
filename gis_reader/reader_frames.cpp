/*
 * Turns requests, lines, progress and results into the bytes that cross the reader's pipe, and
 * back. A payload function writes its fields through a Packer, Frame puts the kind and length in
 * front, FrameSplitter cuts the received stream into payloads again, and the matching parse
 * function reads the fields through an Unpacker. Payloads carry no field names or version, so both
 * functions of a pair must go through the same fields in the same order and change together.
 * Basemaps and polygons share one line format, which may spread a long line over several payloads;
 * those must be parsed in order into the same vector.
 */
#include "gis_reader/reader_frames.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tarvelin::gis_reader {

namespace {

// Every number takes eight bytes, flags and codes included, and a text is its length as such a
// number followed by its bytes, with no terminator or padding.
class Packer {
  public:
    void Number(std::uint64_t value) {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void Real(double value) {
        std::uint64_t bits = 0;
        // The double travels as its bit pattern, so it comes back exactly, with no rounding
        // through text.
        std::memcpy(&bits, &value, sizeof bits);
        Number(bits);
    }
    void Text(std::string_view text) {
        Number(text.size());
        bytes_.append(text);
    }
    void Texts(const std::vector<std::string>& texts) {
        Number(texts.size());
        for (const std::string& text : texts) {
            Text(text);
        }
    }
    // Moves the buffer out, so this is the last call on a packer.
    std::string Take() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

// Every read fails once the payload runs short, and so does End() when bytes are left over.
class Unpacker {
  public:
    explicit Unpacker(std::string_view payload) : rest_(payload) {}

    bool Number(std::uint64_t& value) {
        if (rest_.size() < sizeof value) {
            return false;
        }
        // Copied rather than read through a pointer, as a number after a text may begin at any
        // address.
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        return true;
    }
    bool Real(double& value) {
        std::uint64_t bits = 0;
        if (!Number(bits)) {
            return false;
        }
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    bool Text(std::string& text) {
        std::uint64_t size = 0;
        // The length is held against what is left after the length itself, before remove_prefix,
        // which is undefined beyond the end of the view.
        if (!Number(size) || size > rest_.size()) {
            return false;
        }
        text.assign(rest_.substr(0, size));
        rest_.remove_prefix(size);
        return true;
    }
    // A count of items each at least `smallest` bytes long, which the payload must have room for.
    bool Count(std::uint64_t& count, std::size_t smallest) {
        // Dividing instead of multiplying keeps a huge count from overflowing: with 40 bytes left
        // and items of at least 16, a count of 2 passes and 3 fails. Callers resize vectors by the
        // count, so this also bounds what a wrong one can allocate.
        return Number(count) && count <= rest_.size() / smallest;
    }
    bool Texts(std::vector<std::string>& texts) {
        std::uint64_t count = 0;
        // Even an empty text takes the eight bytes of its length.
        if (!Count(count, sizeof count)) {
            return false;
        }
        texts.resize(count);
        for (std::string& text : texts) {
            if (!Text(text)) {
                return false;
            }
        }
        return true;
    }
    bool End() const { return rest_.empty(); }

  private:
    // Only a view: the payload must outlive the unpacker.
    std::string_view rest_;
};

// These values cross the pipe, and ParseResult refuses a code above kStopped, so kStopped has to
// stay the last.
enum OutcomeCode : std::uint64_t { kOk, kError, kUsage, kStopped };

}  // namespace

std::string Frame(FrameKind kind, std::string_view payload) {
    // The length field has 32 bits, and FrameSplitter::Next gives up on a length above
    // kLargestPayload, so callers keep their payloads within that. A progress payload of 8 bytes
    // makes a frame of 13.
    const auto size = static_cast<std::uint32_t>(payload.size());
    std::string frame(1, static_cast<char>(kind));
    frame.append(reinterpret_cast<const char*>(&size), sizeof size);
    frame.append(payload);
    return frame;
}

void FrameSplitter::Append(std::string_view bytes) {
    // What is left is part of one frame at most.
    pending_.erase(0, start_);
    // Frames already taken are dropped here and not in Next, so a block holding many frames has
    // its remaining bytes moved once.
    start_ = 0;
    pending_.append(bytes);
}

bool FrameSplitter::Next(FrameKind& kind, std::string& payload) {
    std::uint32_t size = 0;
    if (broken_ || pending_.size() - start_ < 1 + sizeof size) {
        return false;
    }
    std::memcpy(&size, pending_.data() + start_ + 1, sizeof size);
    // The length is judged as soon as the five header bytes are in, without waiting for a payload
    // that may never come. broken_ is not reset: after a bad length there is no telling where the
    // next frame begins.
    if (size > kLargestPayload) {
        broken_ = true;
        return false;
    }
    if (pending_.size() - start_ < 1 + sizeof size + size) {
        return false;
    }
    // The byte is not checked against the known kinds; the caller must compare it.
    kind = static_cast<FrameKind>(pending_[start_]);
    payload.assign(pending_, start_ + 1 + sizeof size, size);
    start_ += 1 + sizeof size + size;
    return true;
}

std::string RequestPayload(const ReaderRequest& request) {
    Packer packer;
    packer.Text(request.source.native());
    packer.Number(static_cast<std::uint64_t>(request.ask));
    packer.Text(request.options.layer);
    // The number of fields is not sent: ParseRequest reads as many as its own
    // request.options.fields holds, so the two ends must agree on it.
    for (const std::string& field : request.options.fields) {
        packer.Text(field);
    }
    packer.Text(request.options.where);
    packer.Text(request.options.drivers.only);
    packer.Number(request.options.maxMemoryMb);
    packer.Number(request.options.vertices ? 1 : 0);
    packer.Number(request.options.osmCameras ? 1 : 0);
    packer.Text(request.options.mapTypes);
    packer.Text(request.scratch.native());
    return packer.Take();
}

bool ParseRequest(std::string_view payload, ReaderRequest& request) {
    Unpacker unpacker(payload);
    std::string source;
    std::string scratch;
    std::uint64_t vertices = 0;
    std::uint64_t ask = 0;
    std::uint64_t osmCameras = 0;
    // The bound on ask keeps the cast below within ReaderAsk, and relies on kPolygons being its
    // last value.
    bool read = unpacker.Text(source) && unpacker.Number(ask) &&
                ask <= static_cast<std::uint64_t>(ReaderAsk::kPolygons) &&
                unpacker.Text(request.options.layer);
    for (std::string& field : request.options.fields) {
        // Once a read has failed, the ones after it are skipped, as they would start at the wrong
        // place.
        read = read && unpacker.Text(field);
    }
    read = read && unpacker.Text(request.options.where) &&
           unpacker.Text(request.options.drivers.only) &&
           unpacker.Number(request.options.maxMemoryMb) && unpacker.Number(vertices) &&
           vertices <= 1 && unpacker.Number(osmCameras) && osmCameras <= 1 &&
           unpacker.Text(request.options.mapTypes) && unpacker.Text(scratch) && unpacker.End();
    // The request is filled in even when a read failed, so it means something only when the result
    // is true.
    request.options.vertices = vertices != 0;
    request.options.osmCameras = osmCameras != 0;
    request.source = source;
    request.scratch = scratch;
    request.ask = static_cast<ReaderAsk>(ask);
    return read;
}

namespace {

// How a line of a payload begins.
enum LineStart : std::uint64_t {
    // The order counts: ParseLines takes "start <= kContinued" to mean either of the first two.
    kNewLine,       // a line of its own, or another ring of the polygon before
    kContinued,     // the rest of the line before, cut where a payload filled up
    kFirstOfShape,  // the outer ring of a polygon
};

// The lines from `from` on, as many points as about `bytes` hold; those whose index is in the
// ascending `firsts` are marked as beginning a polygon.
std::string LinesPayload(const std::vector<Polyline>& lines, const std::vector<std::size_t>& firsts,
                         BasemapPlace& from, std::size_t bytes) {
    Packer packer;
    std::size_t room = bytes / sizeof(LonLat) + 1;
    for (; from.line < lines.size() && room > 0; ++from.line, from.point = 0) {
        const Polyline& line = lines[from.line];
        const std::size_t count = std::min(room, line.size() - from.point);
        // Tested before firsts, so an outer ring cut in two begins its polygon only once.
        if (from.point > 0) {
            packer.Number(kContinued);
        } else {
            packer.Number(std::binary_search(firsts.begin(), firsts.end(), from.line)
                              ? kFirstOfShape
                              : kNewLine);
        }
        packer.Number(count);
        for (std::size_t i = from.point; i < from.point + count; ++i) {
            packer.Real(line[i].lon);
            packer.Real(line[i].lat);
        }
        room -= count;
        if (from.point + count < line.size()) {
            from.point += count;
            // Leaves before the loop's own step, which would move on to the next line and lose the
            // rest of this one.
            break;
        }
    }
    return packer.Take();
}

// Appends the lines of `payload` to `lines`, and the index of each that begins a polygon to
// `firsts` when it is given; without it no line may be so marked.
bool ParseLines(std::string_view payload, std::vector<Polyline>& lines,
                std::vector<std::size_t>* firsts) {
    Unpacker unpacker(payload);
    while (!unpacker.End()) {
        std::uint64_t start = 0;
        std::uint64_t count = 0;
        if (!unpacker.Number(start)) {
            return false;
        }
        // A polygon's first line is its outer ring; a basemap's lines begin none.
        const bool allowed =
            firsts == nullptr ? start == kNewLine || (start == kContinued && !lines.empty())
                              : start == kFirstOfShape || (start <= kContinued && !lines.empty());
        // A continuation needs a line to continue, or lines.back() below would have none. Without
        // firsts, kFirstOfShape is refused here, which is why the pointer can be used unchecked
        // below.
        if (!allowed || !unpacker.Count(count, sizeof(LonLat))) {
            return false;
        }
        if (start != kContinued) {
            if (start == kFirstOfShape) {
                // Taken before the new line is added, so the size is that line's index, and firsts
                // stays ascending as LinesPayload needs it.
                firsts->push_back(lines.size());
            }
            lines.emplace_back();
        }
        Polyline& line = lines.back();
        for (std::uint64_t i = 0; i < count; ++i) {
            LonLat point;
            if (!unpacker.Real(point.lon) || !unpacker.Real(point.lat)) {
                return false;
            }
            line.push_back(point);
        }
    }
    return true;
}

}  // namespace

std::string BasemapPayload(const std::vector<Polyline>& lines, BasemapPlace& from,
                           std::size_t bytes) {
    // With no firsts, no line is marked as beginning a polygon, which ParseBasemap would refuse.
    return LinesPayload(lines, {}, from, bytes);
}

bool ParseBasemap(std::string_view payload, std::vector<Polyline>& lines) {
    return ParseLines(payload, lines, nullptr);
}

std::string PolygonsPayload(const geodata::PolygonRings& polygons, BasemapPlace& from,
                            std::size_t bytes) {
    return LinesPayload(polygons.rings, polygons.firsts, from, bytes);
}

bool ParsePolygons(std::string_view payload, geodata::PolygonRings& polygons) {
    return ParseLines(payload, polygons.rings, &polygons.firsts);
}

std::string ProgressPayload(int percent) {
    Packer packer;
    // A negative percentage would become a huge number here, which ParseProgress refuses.
    packer.Number(static_cast<std::uint64_t>(percent));
    return packer.Take();
}

bool ParseProgress(std::string_view payload, int& percent) {
    Unpacker unpacker(payload);
    std::uint64_t value = 0;
    if (!unpacker.Number(value) || !unpacker.End() || value > 100) {
        return false;
    }
    percent = static_cast<int>(value);
    return true;
}

std::string ResultPayload(const Status& outcome, const geodata::ImportReport& report) {
    Packer packer;
    OutcomeCode code = kOk;
    // A stop is asked about first, so that it keeps its own code instead of being sent as an
    // error.
    if (outcome.WasStopped()) {
        code = kStopped;
    } else if (!outcome) {
        code = outcome.Kind() == MessageKind::kUsage ? kUsage : kError;
    }
    packer.Number(code);
    packer.Text(outcome.Message());
    packer.Number(report.pointList ? 1 : 0);
    packer.Number(report.layers.size());
    for (const geodata::LayerPoints& layer : report.layers) {
        packer.Text(layer.name);
        packer.Number(layer.points);
    }
    packer.Text(report.crs);
    packer.Texts(report.defaults);
    packer.Number(report.points);
    const geodata::SkippedFeatures& skipped = report.skipped;
    // Four counts in a fixed order with no number in front, unlike the lists around them.
    for (const std::uint64_t count :
         {skipped.lines, skipped.polygons, skipped.empty, skipped.other}) {
        packer.Number(count);
    }
    packer.Number(skipped.firstNumbers.size());
    for (const std::uint64_t number : skipped.firstNumbers) {
        packer.Number(number);
    }
    packer.Texts(report.warnings);
    packer.Texts(report.changes);
    packer.Texts(report.extractSummary);
    packer.Text(report.extractRows);
    return packer.Take();
}

bool ParseResult(std::string_view payload, Status& outcome, geodata::ImportReport& report) {
    Unpacker unpacker(payload);
    report = {};
    std::uint64_t code = 0;
    std::string message;
    std::uint64_t pointList = 0;
    std::uint64_t layers = 0;
    // A layer takes at least 16 bytes, an empty name's length and its points, so 160 bytes left
    // allow at most 10 layers.
    if (!unpacker.Number(code) || code > kStopped || !unpacker.Text(message) ||
        !unpacker.Number(pointList) || !unpacker.Count(layers, 2 * sizeof layers)) {
        return false;
    }
    report.pointList = pointList != 0;
    report.layers.resize(layers);
    for (geodata::LayerPoints& layer : report.layers) {
        if (!unpacker.Text(layer.name) || !unpacker.Number(layer.points)) {
            return false;
        }
    }
    geodata::SkippedFeatures& skipped = report.skipped;
    std::uint64_t ids = 0;
    if (!unpacker.Text(report.crs) || !unpacker.Texts(report.defaults) ||
        !unpacker.Number(report.points) || !unpacker.Number(skipped.lines) ||
        !unpacker.Number(skipped.polygons) || !unpacker.Number(skipped.empty) ||
        !unpacker.Number(skipped.other) || !unpacker.Count(ids, sizeof ids)) {
        return false;
    }
    skipped.firstNumbers.resize(ids);
    for (std::uint64_t& number : skipped.firstNumbers) {
        if (!unpacker.Number(number)) {
            return false;
        }
    }
    if (!unpacker.Texts(report.warnings) || !unpacker.Texts(report.changes) ||
        !unpacker.Texts(report.extractSummary) || !unpacker.Text(report.extractRows) ||
        !unpacker.End()) {
        return false;
    }
    // The outcome is set only now that the whole payload has been accepted; on failure it is
    // untouched, while the report may be half filled. The code was bounded above, so the default
    // case sees only kError and kUsage, the two that use the message.
    switch (code) {
        case kOk:
            outcome = {};
            break;
        case kStopped:
            outcome = Status::Stopped();
            break;
        default:
            outcome = code == kUsage ? Status::Usage(message) : Status::Error(message);
            break;
    }
    return true;
}

}  // namespace tarvelin::gis_reader

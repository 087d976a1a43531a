// The GIS reader: reads the points (or a map's basemap, or a filter's polygons) of one GIS file
// as the program asks on descriptor 3 and sends them back there (see reader_frames.h). It runs
// apart from the program, so that a driver that crashes on a hostile file ends only this
// process, and sandboxed, so that such a file can make it do little else.
#include <sys/prctl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "geodata/basemap_lines.h"
#include "geodata/list_lines.h"
#include "geodata/point_import.h"
#include "geodata/polygon_areas.h"
#include "geodata/vector_source.h"
#include "gis_reader/allocation_watch.h"
#include "gis_reader/extract_points.h"
#include "gis_reader/reader_frames.h"
#include "gis_reader/reader_sandbox.h"
#include "io/file_io.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// A driver's crash is this process's expected end, which the program reports: the sanitizers
// leave such signals alone.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
}
#endif
#endif

namespace tarvelin::gis_reader {

namespace {

constexpr int kChannel = 3;
constexpr std::size_t kLinesPerFrame = std::size_t{1} << 18;

void Send(FrameKind kind, std::string_view payload) {
    const std::string frame = Frame(kind, payload);
    if (WriteAll(kChannel, frame.data(), frame.size()) != 0) {
        std::_Exit(EXIT_FAILURE);  // the program is gone
    }
}

// The lines, sent on in blocks. The program opens its list with the first block, so a
// crash before it leaves the list unopened, to be read afresh with another driver.
class SentLines : public geodata::ListSink {
  public:
    Status Open() override { return {}; }
    void Write(std::string_view lines) override {
        lines_.append(lines);
        if (lines_.size() >= kLinesPerFrame) {
            Flush();
        }
    }
    Status Commit() override {
        Flush();
        return {};
    }

  private:
    void Flush() {
        if (!lines_.empty()) {
            Send(FrameKind::kLines, lines_);
            lines_.clear();
        }
    }

    std::string lines_;
};

// A driver that lets std::bad_alloc escape, or a library that gives up when memory runs out,
// aborts the reader: once an allocation has failed, the program hears that reason instead of
// a signal. The frame is made beforehand, while there is memory for it.
const std::string* outOfMemoryFrame = nullptr;

void OnAbort(int signal) {
    if (AllocationFailed() &&
        WriteAll(kChannel, outOfMemoryFrame->data(), outOfMemoryFrame->size()) == 0) {
        ::_exit(EXIT_SUCCESS);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void ReportOutOfMemoryAborts(const std::filesystem::path& source) {
    static const std::string frame =
        Frame(FrameKind::kResult,
              ResultPayload(Status::Error(PathError("Cannot read", source, "out of memory")), {}));
    outOfMemoryFrame = &frame;
    std::signal(SIGABRT, OnAbort);
}

Status SendPoints(const std::filesystem::path& source, const geodata::ImportOptions& options,
                  geodata::ImportReport& report) {
    SentLines lines;
    return options.osmCameras ? ReadExtractPoints(source, lines, options, report)
                              : geodata::ReadPoints(source, lines, options, report);
}

Status SendBasemap(const std::filesystem::path& source, const geodata::ImportOptions& options) {
    std::vector<Polyline> lines;
    if (Status read =
            geodata::ReadBasemapLines(source, lines, options.maxMemoryMb, options.drivers);
        !read) {
        return read;
    }
    for (BasemapPlace from; from.line < lines.size();) {
        Send(FrameKind::kBasemap, BasemapPayload(lines, from, kLinesPerFrame));
    }
    return {};
}

Status SendPolygons(const std::filesystem::path& source, const geodata::ImportOptions& options) {
    geodata::PolygonRings polygons;
    if (Status read =
            geodata::ReadPolygonRings(source, polygons, options.maxMemoryMb, options.drivers);
        !read) {
        return read;
    }
    for (BasemapPlace from; from.line < polygons.rings.size();) {
        Send(FrameKind::kPolygons, PolygonsPayload(polygons, from, kLinesPerFrame));
    }
    return {};
}

Status SendAsked(const ReaderRequest& request, const geodata::ImportOptions& options,
                 geodata::ImportReport& report) {
    switch (request.ask) {
        case ReaderAsk::kBasemap:
            return SendBasemap(request.source, options);
        case ReaderAsk::kPolygons:
            return SendPolygons(request.source, options);
        case ReaderAsk::kPoints:
            break;
    }
    return SendPoints(request.source, options, report);
}

bool ReadRequest(ReaderRequest& request) {
    std::string bytes;
    char block[1 << 14];
    for (;;) {
        const ssize_t got = ::read(kChannel, block, sizeof block);
        if (got == 0) {
            break;
        }
        if (got < 0 && errno != EINTR) {
            return false;
        }
        bytes.append(block, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    }
    FrameSplitter frames;
    frames.Append(bytes);
    FrameKind kind{};
    std::string payload;
    return frames.Next(kind, payload) && kind == FrameKind::kRequest && !frames.Pending() &&
           ParseRequest(payload, request);
}

int Run() {
    // Nothing of the program's but the channel, and no life beyond the program's.
    ::close_range(kChannel + 1, UINT_MAX, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ReaderRequest request;
    if (!ReadRequest(request)) {
        return EXIT_FAILURE;
    }
    // GDAL's drivers and their libraries are in place before the sandbox, as loading them
    // reads files of the system's own. An extract's cameras are read without them.
    if (!request.options.osmCameras) {
        geodata::RegisterDrivers();
    }
    LimitData(request.options.maxMemoryMb);
    ReportOutOfMemoryAborts(request.source);
    static_cast<void>(EnterReaderSandbox(request.scratch));
    geodata::ImportOptions options = request.options;
    options.progress = [](int percent) { Send(FrameKind::kProgress, ProgressPayload(percent)); };
    options.drivers.reading = [](const std::string& driver) { Send(FrameKind::kReading, driver); };
    geodata::ImportReport report;
    Status outcome = SendAsked(request, options, report);
    if (!outcome && !outcome.WasStopped() && AllocationFailed()) {
        outcome = Status::Error(PathError("Cannot read", request.source, "out of memory"));
    }
    Send(FrameKind::kResult, ResultPayload(outcome, report));
    return EXIT_SUCCESS;
}

}  // namespace

}  // namespace tarvelin::gis_reader

int main() { return tarvelin::gis_reader::Run(); }

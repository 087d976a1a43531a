/*
 * Turns a point list into a text file with one punctuated line per point. ConvertToEarthText
 * checks the paths, opens the reader and then the output, and passes the slots of lines that are
 * no headers to EarthLines, which packs finished lines into one block and writes it out when the
 * next line would not fit. The output takes its place only through Commit, so the last block has
 * to be flushed before that. EarthLine builds a single line with the same two helpers, which must
 * agree on its length.
 */
#include "jobs/earth_text.h"

#include <algorithm>
#include <memory>

#include "core/progress.h"
#include "core/status.h"
#include "io/output_file.h"
#include "jobs/messages.h"
#include "point_list/point_source.h"

namespace tarvelin {

namespace {

// Id-Lonit-Speed-Mode-Angle(Latit,Type): each slot with the character that follows it.
constexpr std::pair<Slot, char> kEarthPieces[] = {{kId, '-'},   {kLonit, '-'}, {kSpeet, '-'},
                                                  {kMode, '-'}, {kAngle, '('}, {kLatit, ','},
                                                  {kType, ')'}};
constexpr std::string_view kLineEnd = "\r\n";

std::size_t EarthLineSize(const FieldViews& slots) {
    // Seven pieces give seven punctuation bytes and the line end two more, so a point whose slots
    // are all empty still takes 9 bytes: "----(,)" and CR LF.
    std::size_t size = std::size(kEarthPieces) + kLineEnd.size();
    for (const std::string_view slot : slots) {
        size += slot.size();
    }
    return size;
}

// Writes the line at `at`, which has room for EarthLineSize(slots) bytes; returns its end.
char* PutEarthLine(const FieldViews& slots, char* at) {
    for (const auto& [slot, after] : kEarthPieces) {
        // Not memcpy: a slot never filled is a view with no data at all.
        at = std::copy(slots[slot].begin(), slots[slot].end(), at);
        *at++ = after;
    }
    return std::copy(kLineEnd.begin(), kLineEnd.end(), at);
}

// Gathers Earth lines into blocks large enough for the output to write them unbuffered.
class EarthLines {
  public:
    explicit EarthLines(OutputFile& out) : out_(out), block_(std::make_unique<char[]>(kBlock)) {}

    void Add(const FieldViews& slots) {
        const std::size_t size = EarthLineSize(slots);
        // used_ never exceeds kBlock, so the subtraction cannot wrap.
        if (size > kBlock - used_) {
            Flush();
            if (size > kBlock) {
                // A line longer than the 1 MiB block goes out on its own, after the flush, so that
                // lines keep their order.
                out_.Write(EarthLine(slots));
                return;
            }
        }
        used_ = static_cast<std::size_t>(PutEarthLine(slots, block_.get() + used_) - block_.get());
    }

    // No destructor calls this: lines still in the block are lost unless the owner flushes before
    // committing.
    void Flush() {
        out_.Write(block_.get(), used_);
        used_ = 0;
    }

  private:
    static constexpr std::size_t kBlock = 1 << 20;

    OutputFile& out_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
};

}  // namespace

std::string EarthLine(const FieldViews& slots) {
    std::string line(EarthLineSize(slots), '\0');
    PutEarthLine(slots, line.data());
    return line;
}

bool ConvertToEarthText(const PointInput& points, const std::filesystem::path& earthPath,
                        Outlets& outlets) {
    if (Status free = CheckOutputs({earthPath}, {points.Path()}); !free) {
        ShowFailure(outlets, free);
        return false;
    }
    PointListFile reader;
    if (Status opened = points.Open(reader); !opened) {
        ShowFailure(outlets, opened);
        return false;
    }
    OutputFile earth;
    if (Status opened = earth.Open(earthPath); !opened) {
        ShowFailure(outlets, opened);
        return false;
    }
    auto& progress = ProgressEstimate::Shared();
    progress.Begin(reader.Length());

    PointLine line;
    EarthLines lines(earth);
    bool pointRead = false;
    while (reader.Next(line)) {
        if (line.IsHeader()) {
            continue;
        }
        lines.Add(line.slots);
        pointRead = true;
        outlets.SetProgress(progress.StepEarth());
    }
    // Next returns false at the end of the list and after a failed read alike; ReadStatus tells
    // them apart, so that half a list is not committed as a whole one.
    if (!reader.ReadStatus()) {
        earth.Abandon();
        progress.Finish();
        ShowFailure(outlets, reader.ReadStatus());
        return false;
    }
    lines.Flush();
    if (Status committed = earth.Commit(); !committed) {
        progress.Finish();
        ShowFailure(outlets, committed);
        return false;
    }
    outlets.SetStatus(Text(JobText::kEarthWrittenTo, earthPath.string()));
    progress.Finish();
    // A list without points still commits an empty file and counts as a success; the user gets a
    // warning.
    if (!pointRead) {
        messages::ShowNoPointRead(points, outlets);
    }
    return true;
}

}  // namespace tarvelin

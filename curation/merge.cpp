/*
 * Joins several point lists into one, leaving out points that are the same camera as a point kept
 * earlier. The sources are read twice: first all cameras are loaded and numbered across the
 * sources, pairs of near points are found and `kept` is settled; then the lines are read again and
 * the kept ones written. That global number ties the passes together, as it indexes `kept`, `ends`
 * and the report's rows. List and report are both finished before either is placed.
 */
#include "curation/merge.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/csv_text.h"
#include "curation/camera_list.h"
#include "curation/camera_pairs.h"
#include "io/output_place.h"

namespace tarvelin::curation {

namespace {

// The pairs grouped by their later point, the groups in the points' order: each group `g` is
// [ends[g - 1], ends[g]), the first one from 0.
void GroupByLater(std::vector<CameraPair>& pairs, std::size_t count,
                  std::vector<std::size_t>& ends) {
    // A counting sort, which keeps the pairs of one group in their old order. Counts of 0, 1, 2
    // become the starts 0, 0, 1; the filling below moves each start on by its group's size, which
    // leaves the ends 0, 1, 3.
    ends.assign(count, 0);
    for (const CameraPair& pair : pairs) {
        ++ends[pair.second];
    }
    std::size_t end = 0;
    for (std::size_t& at : ends) {
        end += at;
        at = end - at;  // the group's start, until it is filled
    }
    std::vector<CameraPair> grouped(pairs.size());
    for (const CameraPair& pair : pairs) {
        grouped[ends[pair.second]++] = pair;
    }
    pairs = std::move(grouped);
}

// Takes the points in order: a point is kept unless one kept before it is the same camera.
// Only points that pair with an earlier one need a look, each at its pairs.
std::vector<bool> KeptPoints(const CameraList& all, double metres, MergeReport& report) {
    std::vector<CameraPair> pairs =
        SameCameraPairs(all.cameras, metres, [](std::uint32_t, std::uint32_t) { return true; });
    std::vector<std::size_t> ends;
    GroupByLater(pairs, all.cameras.size(), ends);
    std::vector<bool> kept(all.cameras.size(), true);
    // A dropped point has at least one pair, so this is room enough for all of them.
    report.dropped.reserve(pairs.size());  // pages not needed are never touched
    // The order matters: kept[pair.first] must be settled before a later point asks for it.
    // `later` has 32 bits, and Merge refuses longer lists, for which this loop would not end.
    for (std::uint32_t later = 0; later < ends.size(); ++later) {
        const CameraPair* closest = nullptr;
        for (std::size_t at = later == 0 ? 0 : ends[later - 1]; at < ends[later]; ++at) {
            // Of equally close ones the first kept stays.
            const CameraPair& pair = pairs[at];
            // A dropped point drops no others. If B is near A and C is near B but not near A, B
            // goes and C stays, because B is no longer kept when C is looked at.
            if (kept[pair.first] &&
                (closest == nullptr || pair.metres < closest->metres ||
                 (pair.metres == closest->metres && pair.first < closest->first))) {
                closest = &pair;
            }
        }
        if (closest != nullptr) {
            kept[later] = false;
            report.dropped.push_back({later, closest->first, closest->metres});
        }
    }
    return kept;
}

Status WriteReport(const std::vector<PointInput>& sources, const CameraList& all,
                   const MergeReport& report, OutputFile& file) {
    std::vector<std::string> names;
    for (const PointInput& source : sources) {
        names.push_back(CsvField(SourceName(source)));
    }
    // The rows follow `dropped`, which is in the order of the points. The text is handed on
    // whenever it reaches kFlushAt, so a long report does not build up in memory here.
    std::string text = "source,line,kept_source,kept_line,distance_m\n";
    for (const DroppedPoint& dropped : report.dropped) {
        fmt::format_to(std::back_inserter(text), "{},{},{},{},{:.3f}\n",
                       names[all.SourceOf(dropped.point)], all.lines[dropped.point],
                       names[all.SourceOf(dropped.kept)], all.lines[dropped.kept], dropped.metres);
        if (text.size() >= kFlushAt) {
            file.Write(text);
            text.clear();
        }
    }
    file.Write(text);
    return file.Finish();
}

// Reads the sources again and writes their kept points: a batch's first source straight to
// `list`, the others, read at the same time, held until it is done.
Status WriteKept(const std::vector<PointInput>& sources, const std::vector<std::size_t>& firsts,
                 const std::vector<bool>& kept, const MergeOptions& options, MergeReport& report,
                 ListOutput& list) {
    // Several sources are read at once, so no reader can wait to learn where the ids of the one
    // before it end. The counts in `kept` give that beforehand: sources that keep 3 and 2 points
    // start at 1 and 4.
    std::vector<std::uint64_t> ids{1};  // each source's first new id
    for (std::size_t source = 0; source < sources.size(); ++source) {
        const auto at = [&kept](std::size_t point) {
            return kept.begin() + static_cast<std::ptrdiff_t>(point);
        };
        MergeReport::Counts& counts = report.sources[source];
        // `firsts` needs one entry more than there are sources, so that the last one has an end
        // too.
        counts.kept = static_cast<std::uint64_t>(
            std::count(at(firsts[source]), at(firsts[source + 1]), true));
        ids.push_back(ids.back() + counts.kept);
    }
    std::vector<std::string> held(sources.size());
    return ReadTogether(
        sources.size(),
        [&](std::size_t source, bool direct) {
            std::uint64_t id = ids[source];
            return ForEachPoint(sources[source], report.sources[source].read,
                                [&](std::size_t index, const FieldViews& slots) {
                                    // `index` counts within the source and firsts[source] makes it
                                    // the number from the first read. Both reads must therefore
                                    // meet the same points in the same order. The readers share
                                    // `kept` but only look things up in it.
                                    if (!kept[firsts[source] + index]) {
                                        return;
                                    }
                                    // `id` moves on only for kept points, so the new ids have no
                                    // gaps, within a source or between two.
                                    const auto newId =
                                        options.renumber ? std::optional(id++) : std::nullopt;
                                    if (direct) {
                                        list.Point(slots, newId);
                                    } else {
                                        // Each reader appends only to its own source's text, so
                                        // the texts need no lock.
                                        AppendListPoint(slots, newId, options.types, held[source]);
                                    }
                                });
        },
        [&](std::size_t source) {
            list.Lines(held[source]);
            held[source] = {};
        });
}

}  // namespace

Status Merge(const std::vector<PointInput>& sources, const std::filesystem::path& out,
             const std::filesystem::path& reportPath, const MergeOptions& options,
             MergeReport& report) {
    report = {};
    std::vector<std::filesystem::path> inputs;
    for (const PointInput& source : sources) {
        inputs.push_back(source.Path());
    }
    std::vector<std::filesystem::path> outputs{out};
    if (!reportPath.empty()) {
        outputs.push_back(reportPath);
    }
    if (Status free = CheckOutputs(outputs, inputs); !free) {
        return free;
    }
    CameraList all;
    std::vector<const PointInput*> reading;
    for (const PointInput& source : sources) {
        reading.push_back(&source);
    }
    if (Status read = ReadCameras(reading, options.types, false, all); !read) {
        return read;
    }
    // DroppedPoint and the pairs number points in 32 bits.
    if (all.cameras.size() > UINT32_MAX) {
        return Status::Error("Cannot merge more than 4294967295 points");
    }
    // WriteKept looks these entries up by source and fills in `kept`, so they must exist before it
    // runs.
    for (std::size_t source = 0; source < sources.size(); ++source) {
        report.sources.push_back({all.Count(source), 0});
    }
    const std::vector<bool> kept = KeptPoints(all, options.metres, report);
    all.cameras = {};  // the writing needs only `kept` and the lines

    ListOutput list(options.types);
    if (Status opened = list.Open(out); !opened) {
        return opened;
    }
    if (all.header) {
        list.Header(*all.header);
    }
    if (Status written = WriteKept(sources, all.firsts, kept, options, report, list); !written) {
        return written;
    }
    OutputFile reportFile;
    if (!reportPath.empty()) {
        if (Status opened = reportFile.Open(reportPath); !opened) {
            return opened;
        }
        if (Status finished = WriteReport(sources, all, report, reportFile); !finished) {
            return finished;
        }
    }
    // The report was finished above, so a failure to finish either file returns before anything is
    // placed. The report is placed last, only after the list it describes.
    if (Status finished = list.Finish(); !finished) {
        return finished;
    }
    if (Status placed = list.Place(); !placed) {
        return placed;
    }
    return reportPath.empty() ? Status() : reportFile.Place();
}

}  // namespace tarvelin::curation

#include "curation/merge.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/csv_text.h"
#include "curation/camera_list.h"
#include "curation/camera_pairs.h"
#include "curation/in_parallel.h"
#include "io/output_place.h"

namespace tarvelin::curation {

namespace {

constexpr std::size_t kFlushAt = 1 << 20;

// Takes the points in order: a point is kept unless one kept before it is the same camera.
// Only points that pair with an earlier one need a look, each at its pairs.
std::vector<bool> KeptPoints(const CameraList& all, double metres, MergeReport& report) {
    std::vector<CameraPair> pairs =
        SameCameraPairs(all.cameras, metres, [](std::uint32_t, std::uint32_t) { return true; });
    ParallelSort(pairs, [](const CameraPair& a, const CameraPair& b) {
        return a.second < b.second || (a.second == b.second && a.first < b.first);
    });
    std::vector<bool> kept(all.cameras.size(), true);
    report.dropped.reserve(pairs.size());  // pages not needed are never touched
    for (std::size_t at = 0; at < pairs.size();) {
        const std::uint32_t later = pairs[at].second;
        const CameraPair* closest = nullptr;
        for (; at < pairs.size() && pairs[at].second == later; ++at) {
            // In order of the earlier point, so of equally close ones the first kept stays.
            if (kept[pairs[at].first] &&
                (closest == nullptr || pairs[at].metres < closest->metres)) {
                closest = &pairs[at];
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
    if (all.cameras.size() > UINT32_MAX) {
        return Status::Error("Cannot merge more than 4294967295 points");
    }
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
    std::size_t first = 0;
    std::uint64_t written = 0;
    for (std::uint32_t source = 0; source < sources.size(); ++source) {
        const std::uint64_t count = report.sources[source].read;
        Status read =
            ForEachPoint(sources[source], count, [&](std::size_t index, const FieldViews& slots) {
                if (kept[first + index]) {
                    ++report.sources[source].kept;
                    list.Point(slots, options.renumber ? std::optional(++written) : std::nullopt);
                }
            });
        if (!read) {
            return read;
        }
        first += count;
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
    if (Status finished = list.Finish(); !finished) {
        return finished;
    }
    if (Status placed = list.Place(); !placed) {
        return placed;
    }
    return reportPath.empty() ? Status() : reportFile.Place();
}

}  // namespace tarvelin::curation

#include "curation/merge.h"

#include <fmt/format.h>

#include <algorithm>

#include "curation/camera_list.h"
#include "curation/camera_pairs.h"
#include "curation/csv_text.h"
#include "io/output_place.h"

namespace tarvelin::curation {

namespace {

// Every point of every source in one run: the order in which they are taken.
struct AllPoints {
    std::vector<Camera> cameras;
    std::vector<std::uint32_t> sources;
    std::vector<std::uint64_t> lines;
    std::optional<std::string> header;
};

Status ReadAll(const std::vector<PointInput>& sources, const TypeMap& types, AllPoints& all,
               MergeReport& report) {
    for (std::uint32_t source = 0; source < sources.size(); ++source) {
        CameraList list;
        if (Status read = ReadCameras(sources[source], types, list); !read) {
            return read;
        }
        if (source == 0) {
            all.header = std::move(list.header);
        }
        if (all.cameras.size() + list.cameras.size() > UINT32_MAX) {
            return Status::Error("Cannot merge \"" + SourceName(sources[source]) +
                                 "\": more than 4294967295 points in all");
        }
        report.sources.push_back({list.cameras.size(), 0});
        all.cameras.insert(all.cameras.end(), list.cameras.begin(), list.cameras.end());
        all.lines.insert(all.lines.end(), list.lines.begin(), list.lines.end());
        all.sources.insert(all.sources.end(), list.cameras.size(), source);
    }
    return {};
}

// Takes the points in order: a point is kept unless one kept before it is the same camera.
// Only points that pair with an earlier one need a look, each at its pairs.
std::vector<bool> KeptPoints(const AllPoints& all, double metres, MergeReport& report) {
    std::vector<CameraPair> pairs =
        SameCameraPairs(all.cameras, metres, [](std::uint32_t, std::uint32_t) { return true; });
    std::sort(pairs.begin(), pairs.end(), [](const CameraPair& a, const CameraPair& b) {
        return a.second < b.second || (a.second == b.second && a.first < b.first);
    });
    std::vector<bool> kept(all.cameras.size(), true);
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
            report.dropped.push_back({all.sources[later], all.lines[later],
                                      all.sources[closest->first], all.lines[closest->first],
                                      closest->metres});
        }
    }
    return kept;
}

Status WriteReport(const std::vector<PointInput>& sources, const MergeReport& report,
                   OutputFile& file) {
    std::string text = "source,line,kept_source,kept_line,distance_m\n";
    for (const DroppedPoint& dropped : report.dropped) {
        fmt::format_to(std::back_inserter(text), "{},{},{},{},{:.3f}\n",
                       CsvField(SourceName(sources[dropped.source])), dropped.line,
                       CsvField(SourceName(sources[dropped.keptSource])), dropped.keptLine,
                       dropped.metres);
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
    AllPoints all;
    if (Status read = ReadAll(sources, options.types, all, report); !read) {
        return read;
    }
    const std::vector<bool> kept = KeptPoints(all, options.metres, report);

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
        if (Status finished = WriteReport(sources, report, reportFile); !finished) {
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

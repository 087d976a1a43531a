/*
 * Divides one point list into several files by type, by speed or by a fixed number of points in
 * latitude order. Hold loads the whole source as finished lines with one sort key per point, Parts
 * turns the keys into groups of point numbers, and Split names, writes and places one file per
 * group. The source is read to its end before any output is opened, because the keys decide which
 * files there are.
 */
#include "curation/split.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <optional>

#include "core/decimal_value.h"
#include "curation/camera_list.h"
#include "io/file_set.h"
#include "io/output_place.h"

namespace tarvelin::curation {

namespace {

// Every point's full line, as the jobs read it, in one block, and what it is sorted by.
struct HeldPoints {
    std::optional<std::string> header;
    std::string text;
    // The end of each point's line in `text`; a line begins where the one before it ends. `keys`
    // runs parallel to it, one entry per point.
    std::vector<std::size_t> ends;
    std::vector<std::int64_t> keys;  // the type, the speed or the latitude's order key

    std::string_view Line(std::size_t point) const {
        const std::size_t begin = point == 0 ? 0 : ends[point - 1];
        return std::string_view(text).substr(begin, ends[point] - begin);
    }
};

std::int64_t KeyOf(SplitBy by, const FieldViews& slots, const TypeMap& types) {
    switch (by) {
        case SplitBy::kType:
            return CameraOf(slots, types).type;
        case SplitBy::kSpeed:
            // Speeds that differ only after the decimal point share a file: 60.9 goes with 60 into
            // "speed-060.txt".
            return Trunc(DecimalValue(slots[kSpeet]));
        case SplitBy::kCount:
            break;
    }
    return DecimalKey(slots[kLatit]);
}

Status Hold(const PointInput& source, const SplitOptions& options, HeldPoints& held) {
    PointListFile reader;
    if (Status opened = source.Open(reader); !opened) {
        return opened;
    }
    PointLine line;
    std::string scratch;
    while (reader.Next(line)) {
        if (line.IsHeader()) {
            if (line.number == 1) {
                held.header.emplace(line.text);
            }
            continue;
        }
        AppendPointLine(WithTypesMapped(line.slots, options.types, scratch), held.text);
        held.ends.push_back(held.text.size());
        // The key is taken from the slots as read, since KeyOf applies the type map itself. Given
        // slots already mapped, a swap such as 1=2,2=1 would be undone in the key while the
        // written line kept it.
        held.keys.push_back(KeyOf(options.by, line.slots, options.types));
    }
    return reader.ReadStatus();
}

// The points of each part, in the order they are written.
std::map<std::int64_t, std::vector<std::size_t>> Parts(const HeldPoints& held,
                                                       const SplitOptions& options) {
    std::map<std::int64_t, std::vector<std::size_t>> parts;
    if (options.by != SplitBy::kCount) {
        for (std::size_t point = 0; point < held.keys.size(); ++point) {
            // The map yields its keys in ascending order, and points within a key stay in list
            // order.
            parts[held.keys[point]].push_back(point);
        }
        return parts;
    }
    std::vector<std::size_t> order(held.keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so that points with equal latitude keys stay in list order.
    std::stable_sort(order.begin(), order.end(),
                     [&held](std::size_t a, std::size_t b) { return held.keys[a] < held.keys[b]; });
    for (std::size_t at = 0; at < order.size(); ++at) {
        // Whole division makes the groups: with a count of 100 and 250 points, positions 0..99 go
        // to part 1, 100..199 to part 2 and the last 50 to part 3. Split has already refused a
        // count of 0.
        parts[static_cast<std::int64_t>(at / options.count) + 1].push_back(order[at]);
    }
    return parts;
}

std::string PartName(SplitBy by, std::int64_t key, std::size_t digits) {
    const char* const stem = by == SplitBy::kType    ? "type"
                             : by == SplitBy::kSpeed ? "speed"
                                                     : "part";
    // The sign stands before the padding, so -5 with three digits gives "speed--005.txt". Negating
    // the unsigned value is defined even for the lowest key.
    return fmt::format("{}-{}{:0{}}.txt", stem, key < 0 ? "-" : "",
                       key < 0 ? -static_cast<std::uint64_t>(key) : static_cast<std::uint64_t>(key),
                       digits);
}

}  // namespace

Status Split(const PointInput& source, const std::filesystem::path& folder,
             const SplitOptions& options, std::vector<SplitPart>& parts) {
    parts.clear();
    if (options.by == SplitBy::kCount && options.count == 0) {
        return Status::Usage("--by count needs a number of points of 1 or more");
    }
    std::error_code failure;
    // create_directory makes one level only, so the parent must exist. It returns false without an
    // error when the folder has appeared in the meantime, which is why `failure` decides.
    if (!std::filesystem::is_directory(folder, failure) &&
        !std::filesystem::create_directory(folder, failure) && failure) {
        return Status::Error("Cannot make the folder \"" + folder.string() +
                             "\": " + failure.message());
    }
    HeldPoints held;
    if (Status read = Hold(source, options, held); !read) {
        return read;
    }
    const auto grouped = Parts(held, options);
    // At least three digits, more when a key is longer: with 1200 parts the first is
    // "part-0001.txt".
    std::size_t digits = 3;
    for (const auto& [key, points] : grouped) {
        digits = std::max(digits, fmt::formatted_size("{}", key < 0 ? -key : key));
    }
    std::vector<std::filesystem::path> outputs;
    for (const auto& [key, points] : grouped) {
        outputs.push_back(folder / PartName(options.by, key, digits));
    }
    if (Status free = CheckOutputs(outputs, {source.Path()}); !free) {
        return free;
    }
    // Each part is finished in turn (closed, with a name of its own beside its target); then
    // all are placed as one commit.
    FileSet set;
    // The files must live until the set is placed, since an OutputFile that goes away earlier
    // takes its temporary with it. An early return relies on just that to clear up the parts
    // already finished.
    std::vector<std::unique_ptr<OutputFile>> files;
    std::size_t part = 0;
    // `grouped` is walked in the same order as when `outputs` was filled, so `part` finds each
    // group's path.
    for (const auto& [key, points] : grouped) {
        auto file = std::make_unique<OutputFile>();
        if (Status opened = file->Open(outputs[part]); !opened) {
            return opened;
        }
        std::string text = held.header ? *held.header + "\n" : std::string();
        for (const std::size_t point : points) {
            text.append(held.Line(point));
        }
        file->Write(text);
        if (Status finished = file->Finish(); !finished) {
            return finished;
        }
        // A stream (a FIFO in the folder) has already taken its bytes.
        if (!file->Target().IsStream()) {
            set.Add(file->TemporaryPath(), file->Target().path);
        }
        files.push_back(std::move(file));
        parts.push_back({outputs[part], points.size()});
        ++part;
    }
    // True for a source without points, which makes no files and succeeds, and when every part
    // went to a stream.
    if (set.Empty()) {
        return {};
    }
    // Unplaced, the files' temporaries go with them, unless the commit's record holds them.
    const Status placed = set.Place();
    if (placed || set.Recorded()) {
        for (const auto& file : files) {
            file->HandedOver();
        }
    }
    return placed;
}

}  // namespace tarvelin::curation

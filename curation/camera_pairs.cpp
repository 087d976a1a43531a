#include "curation/camera_pairs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <numeric>

#include "curation/in_parallel.h"

namespace tarvelin::curation {

namespace {

// A cell index per axis takes 21 bits, offset so that its neighbours never leave them: cells
// are never narrower than 2^-19 of the unit sphere's radius (12 m), so |index| <= 2^19.
constexpr int kAxisBits = 21;
constexpr std::int64_t kAxisOffset = std::int64_t{1} << 20;
constexpr double kNarrowestCell = 1.0 / (1 << 19);

struct CellEntry {
    std::uint64_t key;
    std::uint32_t index;
    // Per axis, whether the point lies in the upper half of its cell: the side on which a
    // partner may lie in the next cell.
    std::uint8_t upper;
    std::uint8_t type;  // the camera's, so that most candidates are refused here
};

std::uint64_t Key(std::int64_t x, std::int64_t y, std::int64_t z) {
    const auto axis = [](std::int64_t i) { return static_cast<std::uint64_t>(i + kAxisOffset); };
    return (axis(x) << (2 * kAxisBits)) | (axis(y) << kAxisBits) | axis(z);
}

std::int64_t Axis(std::uint64_t key, int shift) {
    return static_cast<std::int64_t>((key >> shift) & ((std::uint64_t{1} << kAxisBits) - 1)) -
           kAxisOffset;
}

// The cell's width: twice the chord of `maxMetres` and more than any rounding of the
// positions or of the haversine, so that a partner of a point lies in its cell or in the next
// one on the side of the half the point is in.
double CellWidth(double maxMetres) {
    const double angle = std::min(maxMetres / kEarthRadiusMetres, std::numbers::pi);
    const double chord = 2 * std::sin(angle / 2);
    return std::max(2 * (chord * (1 + 1e-9) + 1e-12), kNarrowestCell);
}

constexpr std::uint64_t kNowhere = UINT64_MAX;  // the key of a point that is not finite
constexpr std::size_t kFetchAhead = 16;

CellEntry CellOf(const Camera& camera, std::uint32_t index, double width) {
    constexpr double kRadians = std::numbers::pi / 180;
    if (!std::isfinite(camera.lat) || !std::isfinite(camera.lon)) {
        return {kNowhere, index, 0, camera.type};
    }
    // Reduced as the haversine reduces them, so the positions agree with its distances.
    const double lat = std::fmod(camera.lat, 360) * kRadians;
    const double lon = std::fmod(camera.lon, 360) * kRadians;
    const double position[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon),
                                std::sin(lat)};
    std::int64_t cell[3];
    std::uint8_t upper = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const double at = position[axis] / width;
        const double below = std::floor(at);
        cell[axis] = static_cast<std::int64_t>(below);
        if (at - below >= 0.5) {
            upper |= static_cast<std::uint8_t>(1 << axis);
        }
    }
    return {Key(cell[0], cell[1], cell[2]), index, upper, camera.type};
}

// Gives every pair of candidates (of the same type, in neighbouring cells) whose first point in
// key order lies in [begin, end). A point's partners lie in four runs of two cells along z: its
// own cell and the next one on its side in each axis. Walked in key order, the start of the run
// of three cells around each (x, y) neighbour only moves on, so each has a cursor of its own
// that never goes back.
template <typename Take>
void Sweep(const std::vector<CellEntry>& cells, std::span<const Camera> cameras, std::size_t begin,
           std::size_t end, Take take) {
    if (begin == end) {
        return;
    }
    std::array<std::size_t, 9> cursors{};
    for (std::size_t run = 0; run < cursors.size(); ++run) {
        const std::uint64_t key = cells[begin].key;
        const auto dx = static_cast<std::int64_t>(run / 3) - 1;
        const auto dy = static_cast<std::int64_t>(run % 3) - 1;
        const std::uint64_t around =
            Key(Axis(key, 2 * kAxisBits) + dx, Axis(key, kAxisBits) + dy, Axis(key, 0) - 1);
        cursors[run] = static_cast<std::size_t>(
            std::lower_bound(cells.begin(), cells.end(), around,
                             [](const CellEntry& e, std::uint64_t k) { return e.key < k; }) -
            cells.begin());
    }
    for (std::size_t at = begin; at < end; ++at) {
        // The points come in cell order, not in list order: fetched ahead of time, as a point's
        // candidates mostly come right after it.
        if (at + kFetchAhead < cells.size()) {
            __builtin_prefetch(&cameras[cells[at + kFetchAhead].index]);
        }
        const CellEntry& entry = cells[at];
        const std::int64_t x = Axis(entry.key, 2 * kAxisBits);
        const std::int64_t y = Axis(entry.key, kAxisBits);
        const std::int64_t z = Axis(entry.key, 0);
        const auto side = [&entry](int axis) -> std::int64_t {
            return (entry.upper >> axis & 1) != 0 ? 1 : -1;
        };
        const std::int64_t lowZ = std::min(z, z + side(2));
        for (const std::int64_t dx : {std::int64_t{0}, side(0)}) {
            for (const std::int64_t dy : {std::int64_t{0}, side(1)}) {
                std::size_t& cursor = cursors[static_cast<std::size_t>((dx + 1) * 3 + dy + 1)];
                const std::uint64_t around = Key(x + dx, y + dy, z - 1);
                while (cursor < cells.size() && cells[cursor].key < around) {
                    ++cursor;
                }
                const std::uint64_t low = Key(x + dx, y + dy, lowZ);
                const std::uint64_t high = low + 1;
                for (std::size_t other = std::max(cursor, at + 1);
                     other < cells.size() && cells[other].key <= high; ++other) {
                    if (cells[other].key >= low && cells[other].type == entry.type) {
                        take(entry, cells[other]);
                    }
                }
            }
        }
    }
}

// Sorts the entries by key: spread over buckets by the top bits of the key's distance from the
// least one, in one counting pass and one pass that moves them, then each bucket on its own. A
// list's keys differ in far fewer bits than they hold, so the buckets are small.
void SortByKey(std::vector<CellEntry>& cells) {
    if (cells.empty()) {
        return;
    }
    constexpr int kBucketBits = 16;
    const auto byKey = [](const CellEntry& a, const CellEntry& b) { return a.key < b.key; };
    const auto [least, most] = std::minmax_element(cells.begin(), cells.end(), byKey);
    const std::uint64_t low = least->key;
    const int shift = std::max(0, static_cast<int>(std::bit_width(most->key - low)) - kBucketBits);
    const auto bucket = [low, shift](const CellEntry& entry) {
        return static_cast<std::size_t>((entry.key - low) >> shift);
    };
    // Each bucket's start, and the end.
    std::vector<std::size_t> starts((std::size_t{1} << kBucketBits) + 1, 0);
    for (const CellEntry& entry : cells) {
        ++starts[bucket(entry) + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    {
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        std::vector<CellEntry> moved(cells.size());
        for (const CellEntry& entry : cells) {
            moved[next[bucket(entry)]++] = entry;
        }
        cells = std::move(moved);
    }
    const auto place = [&cells](std::size_t at) {
        return cells.begin() + static_cast<std::ptrdiff_t>(at);
    };
    InParallel(starts.size() - 1, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end; ++at) {
            std::sort(place(starts[at]), place(starts[at + 1]), byKey);
        }
    });
}

}  // namespace

std::vector<CameraPair> SameCameraPairs(
    std::span<const Camera> cameras, double maxMetres,
    const std::function<bool(std::uint32_t, std::uint32_t)>& wanted) {
    const double width = CellWidth(maxMetres);
    std::vector<CellEntry> cells(cameras.size());
    InParallel(cells.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t index = begin; index < end; ++index) {
            cells[index] = CellOf(cameras[index], static_cast<std::uint32_t>(index), width);
        }
    });
    // Points that are nowhere go.
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [](const CellEntry& entry) { return entry.key == kNowhere; }),
                cells.end());
    SortByKey(cells);

    // Most points have a partner at most (a list and its next release). The first part's
    // vector has room for all, so the others join it without a move; pages that are not
    // needed are never touched.
    std::vector<std::vector<CameraPair>> found(kThreads);
    InParallel(cells.size(), [&](std::size_t part, std::size_t begin, std::size_t end) {
        auto& pairs = found[part];
        pairs.reserve(part == 0 ? cells.size() : end - begin);
        Sweep(cells, cameras, begin, end, [&](const CellEntry& a, const CellEntry& b) {
            const std::uint32_t first = std::min(a.index, b.index);
            const std::uint32_t second = std::max(a.index, b.index);
            if (!wanted(first, second)) {
                return;
            }
            if (const auto metres =
                    SameCameraDistance(cameras[first], cameras[second], maxMetres)) {
                pairs.push_back({first, second, *metres});
            }
        });
    });
    std::vector<CameraPair> pairs = std::move(found[0]);
    for (std::size_t part = 1; part < found.size(); ++part) {
        pairs.insert(pairs.end(), found[part].begin(), found[part].end());
        found[part] = {};
    }
    return pairs;
}

}  // namespace tarvelin::curation

#include "curation/camera_pairs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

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
};

std::uint64_t Key(std::int64_t x, std::int64_t y, std::int64_t z) {
    const auto axis = [](std::int64_t i) { return static_cast<std::uint64_t>(i + kAxisOffset); };
    return (axis(x) << (2 * kAxisBits)) | (axis(y) << kAxisBits) | axis(z);
}

std::int64_t Axis(std::uint64_t key, int shift) {
    return static_cast<std::int64_t>((key >> shift) & ((std::uint64_t{1} << kAxisBits) - 1)) -
           kAxisOffset;
}

// The cell's width, wider than the chord of `maxMetres` by more than any rounding of the
// positions or of the haversine, so that no pair the rule accepts lies further apart.
double CellWidth(double maxMetres) {
    const double angle = std::min(maxMetres / kEarthRadiusMetres, std::numbers::pi);
    const double chord = 2 * std::sin(angle / 2);
    return std::max(chord * (1 + 1e-9) + 1e-12, kNarrowestCell);
}

}  // namespace

std::vector<CameraPair> SameCameraPairs(
    std::span<const Camera> cameras, double maxMetres,
    const std::function<bool(std::uint32_t, std::uint32_t)>& wanted) {
    constexpr double kRadians = std::numbers::pi / 180;
    const double width = CellWidth(maxMetres);
    std::vector<CellEntry> cells;
    cells.reserve(cameras.size());
    for (std::uint32_t index = 0; index < cameras.size(); ++index) {
        const Camera& camera = cameras[index];
        if (!std::isfinite(camera.lat) || !std::isfinite(camera.lon)) {
            continue;
        }
        // Reduced as the haversine reduces them, so the positions agree with its distances.
        const double lat = std::fmod(camera.lat, 360) * kRadians;
        const double lon = std::fmod(camera.lon, 360) * kRadians;
        const double x = std::cos(lat) * std::cos(lon);
        const double y = std::cos(lat) * std::sin(lon);
        const double z = std::sin(lat);
        const auto cell = [width](double v) {
            return static_cast<std::int64_t>(std::floor(v / width));
        };
        cells.push_back({Key(cell(x), cell(y), cell(z)), index});
    }
    std::sort(cells.begin(), cells.end(), [](const CellEntry& a, const CellEntry& b) {
        return a.key < b.key || (a.key == b.key && a.index < b.index);
    });

    // The cells around one lie in nine runs of three along z, one run per (x, y) neighbour.
    // Walked in key order, the start of each run only moves on, so each has a cursor of its
    // own that never goes back.
    std::array<std::size_t, 9> cursors{};
    std::vector<CameraPair> pairs;
    for (std::size_t at = 0; at < cells.size(); ++at) {
        const std::uint64_t key = cells[at].key;
        const std::int64_t x = Axis(key, 2 * kAxisBits);
        const std::int64_t y = Axis(key, kAxisBits);
        const std::int64_t z = Axis(key, 0);
        std::size_t run = 0;
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy, ++run) {
                const std::uint64_t low = Key(x + dx, y + dy, z - 1);
                const std::uint64_t high = low + 2;
                std::size_t& cursor = cursors[run];
                while (cursor < cells.size() && cells[cursor].key < low) {
                    ++cursor;
                }
                // Each pair once: from the one that comes first in key order.
                for (std::size_t other = std::max(cursor, at + 1);
                     other < cells.size() && cells[other].key <= high; ++other) {
                    const std::uint32_t a = std::min(cells[at].index, cells[other].index);
                    const std::uint32_t b = std::max(cells[at].index, cells[other].index);
                    if (cameras[a].type != cameras[b].type || !wanted(a, b)) {
                        continue;
                    }
                    if (const auto metres = SameCameraDistance(cameras[a], cameras[b], maxMetres)) {
                        pairs.push_back({a, b, *metres});
                    }
                }
            }
        }
    }
    return pairs;
}

}  // namespace tarvelin::curation

/*
 * Compares two point lists and turns the result into counts and output rows. Both lists are read
 * into one array, old points first, so an index below the old count means an old point and the
 * rest are new ones. Nearby old and new points are matched one to one, and each row then keeps
 * only indices and what changed. The rows' field texts come from a second reading of both files,
 * which relies on the row order set during the comparison: new-list order first, then the removed
 * points in old-list order.
 */
#include "curation/diff.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/decimal_value.h"
#include "core/number_text.h"
#include "curation/camera_pairs.h"
#include "curation/in_parallel.h"
#include "point_list/slots.h"

namespace tarvelin::curation {

namespace {

std::uint8_t ChangedFields(const Camera& before, const Camera& after, double speedBefore,
                           double speedAfter) {
    // The bits add up: from all round with heading 0 to one way with heading 90 at the same speed
    // gives 2 | 4 = 6. The reverse gives just 2, since a new all-round point's heading is not
    // compared.
    std::uint8_t changed = 0;
    if (speedBefore != speedAfter) {
        changed |= kSpeedChanged;
    }
    if (before.direction != after.direction) {
        changed |= kDirectionTypeChanged;
    }
    if (after.direction != DirectionKind::kAllRound && before.heading != after.heading) {
        changed |= kHeadingChanged;
    }
    return changed;
}

}  // namespace

Status Diff(const PointInput& oldPoints, const PointInput& newPoints, const DiffOptions& options,
            DiffResult& result) {
    // Rows are appended and counts incremented below, so a result used before must start empty.
    result = {};
    CameraList& points = result.points;
    if (Status read = ReadCameras({&oldPoints, &newPoints}, options.types, true, points); !read) {
        return read;
    }
    // Pairs and rows hold 32-bit indices. At this limit the highest index is 4294967294, which
    // leaves UINT32_MAX free to mean "no partner" in kAlone.
    if (points.cameras.size() > UINT32_MAX) {
        return Status::Error("Cannot compare \"" + SourceName(oldPoints) + "\" and \"" +
                             SourceName(newPoints) + "\": more than 4294967295 points in all");
    }
    const auto oldCount = static_cast<std::uint32_t>(points.Count(0));
    const auto newCount = static_cast<std::uint32_t>(points.Count(1));
    // Pairs within one list are refused here, so two old points at the same place never compete
    // for each other. As a < b in each pair, one test per side is enough.
    std::vector<CameraPair> pairs = SameCameraPairs(
        points.cameras, options.metres,
        [oldCount](std::uint32_t a, std::uint32_t b) { return a < oldCount && b >= oldCount; });
    // A pair whose points are in no other pair is taken whatever comes before it: only the
    // others need the order, closest first, and follow.
    std::vector<std::uint8_t> pairsOf(points.cameras.size(), 0);  // up to 2
    // The count stops at 2 so that it cannot wrap in its byte: 1 means the point has a single
    // candidate, 2 that it has several.
    for (const CameraPair& pair : pairs) {
        for (const std::uint32_t point : {pair.first, pair.second}) {
            pairsOf[point] = std::min(pairsOf[point] + 1, 2);
        }
    }
    const auto shared = std::partition(pairs.begin(), pairs.end(), [&](const CameraPair& pair) {
        return pairsOf[pair.first] == 1 && pairsOf[pair.second] == 1;
    });
    pairsOf = {};
    std::vector<CameraPair> contested(shared, pairs.end());
    pairs.erase(shared, pairs.end());
    // The pairs arrive in no particular order, so ties in distance are settled by index. Without
    // that, the partners chosen could differ from run to run.
    ParallelSort(contested, [](const CameraPair& a, const CameraPair& b) {
        if (a.metres != b.metres) {
            return a.metres < b.metres;
        }
        return a.first < b.first || (a.first == b.first && a.second < b.second);
    });
    pairs.insert(pairs.end(), contested.begin(), contested.end());

    constexpr std::uint32_t kAlone = UINT32_MAX;
    std::vector<std::uint32_t> partnerOfOld(oldCount, kAlone);
    std::vector<std::uint32_t> partnerOfNew(newCount, kAlone);
    std::vector<double> metresOfNew(newCount, 0);
    // The first pair to find both its points free takes them. With two old points and one new,
    // pairs (0, 2) at 0.5 m and (1, 2) at 0.2 m are both contested; (1, 2) comes first and takes
    // new index 0, so old point 0 stays alone and is reported as removed.
    for (const CameraPair& pair : pairs) {
        const std::uint32_t newIndex = pair.second - oldCount;
        if (partnerOfOld[pair.first] == kAlone && partnerOfNew[newIndex] == kAlone) {
            partnerOfOld[pair.first] = newIndex;
            partnerOfNew[newIndex] = pair.first;
            metresOfNew[newIndex] = pair.metres;
        }
    }
    pairs = {};

    DiffSummary& summary = result.summary;
    const Camera* const before = points.cameras.data();
    const Camera* const after = before + oldCount;
    const double* const speedsBefore = points.speeds.data();
    const double* const speedsAfter = speedsBefore + oldCount;
    for (std::uint32_t index = 0; index < newCount; ++index) {
        const std::uint32_t partner = partnerOfNew[index];
        if (partner == kAlone) {
            // The old index and the distance are only fillers in an added row, as the new index is
            // in a removed one: look at `change` before using them.
            result.rows.push_back({Change::kAdded, 0, 0, index, 0});
            ++summary.added;
            continue;
        }
        const double metres = metresOfNew[index];
        const std::uint8_t changed =
            ChangedFields(before[partner], after[index], speedsBefore[partner], speedsAfter[index]);
        // Distance alone can make a pair modified: at exactly 1 m it counts as moved, at 0.999 m
        // with equal fields it is unchanged and gets no row.
        const bool moved = metres >= kMovedMetres;
        if (!moved && changed == 0) {
            ++summary.unchanged;
            continue;
        }
        result.rows.push_back({Change::kModified, changed, partner, index, metres});
        ++summary.modified;
        summary.moved += moved ? 1 : 0;
    }
    // Removed rows must come after all the others, as ForEachRow splits the rows at the first of
    // them.
    for (std::uint32_t index = 0; index < oldCount; ++index) {
        if (partnerOfOld[index] == kAlone) {
            result.rows.push_back({Change::kRemoved, 0, index, 0, 0});
            ++summary.removed;
        }
    }
    return {};
}

// The moved points are part of the modified ones. Added, modified and unchanged sum to the new
// list's points; removed, modified and unchanged to the old list's.
std::string SummaryText(const DiffSummary& summary) {
    return fmt::format("{} added, {} removed, {} modified ({} moved), {} unchanged", summary.added,
                       summary.removed, summary.modified, summary.moved, summary.unchanged);
}

std::array<std::string, 5> RowTexts(const DiffResult& result, const DiffRow& row) {
    std::array<std::string, 5> texts;
    const bool hasOld = row.change != Change::kAdded;
    const bool hasNew = row.change != Change::kRemoved;
    texts[0] = row.change == Change::kAdded     ? "added"
               : row.change == Change::kRemoved ? "removed"
                                                : "modified";
    if (hasOld) {
        texts[1] = DecimalText(result.points.lines[row.oldIndex]);
    }
    if (hasNew) {
        // `lines` covers both lists, so a new index is shifted by the old list's size: after 3 old
        // points, new index 2 is entry 5.
        texts[2] = DecimalText(result.points.lines[result.points.firsts[1] + row.newIndex]);
    }
    if (row.change == Change::kModified) {
        // Given for each modified pair, also one that did not count as moved; rounding can show
        // 0.9996 m as 1.000.
        texts[3] = fmt::format("{:.3f}", row.metres);
        std::vector<std::string_view> names;
        for (const auto& [bit, slot] : {std::pair{kSpeedChanged, kSpeet},
                                        {kDirectionTypeChanged, kMode},
                                        {kHeadingChanged, kAngle}}) {
            if ((row.changed & bit) != 0) {
                names.push_back(kSlots[slot].name);
            }
        }
        texts[4] = fmt::format("{}", fmt::join(names, ";"));
    }
    return texts;
}

Status ForEachRow(const PointInput& oldPoints, const PointInput& newPoints,
                  const DiffResult& result,
                  const std::function<void(const DiffRow&, const FieldViews&, std::string&)>& put,
                  const std::function<void(std::string_view)>& write) {
    const auto end = result.rows.end();
    // With nothing removed this is the end, and the old list's walk finds no row to give.
    const auto firstRemoved = std::find_if(result.rows.begin(), end, [](const DiffRow& row) {
        return row.change == Change::kRemoved;
    });
    std::string text;  // the new list's rows, written along the way
    std::string held;  // the removed points' rows
    return ReadTogether(
        2,
        [&](std::size_t list, bool) {
            // The new list goes first because its rows do, so its text can be written while
            // reading. A later failure may therefore follow blocks already written, and the caller
            // has to discard them.
            if (list == 0) {
                auto next = result.rows.begin();
                return ForEachPoint(newPoints, result.points.Count(1),
                                    [&](std::size_t index, const FieldViews& slots) {
                                        // The cursor only moves forward, so the rows must ascend
                                        // by index; one out of order would hold up all those
                                        // behind it. Unchanged points have no row and pass by.
                                        for (; next != firstRemoved && next->newIndex == index;
                                             ++next) {
                                            put(*next, slots, text);
                                        }
                                        if (text.size() >= kFlushAt) {
                                            write(text);
                                            text.clear();
                                        }
                                    });
            }
            auto next = firstRemoved;
            return ForEachPoint(oldPoints, result.points.Count(0),
                                [&](std::size_t index, const FieldViews& slots) {
                                    for (; next != end && next->oldIndex == index; ++next) {
                                        // Kept whole in memory until the new list's last rows are
                                        // written, so it grows with the number of removed points.
                                        put(*next, slots, held);
                                    }
                                });
        },
        [&](std::size_t list) { write(list == 0 ? text : held); });
}

}  // namespace tarvelin::curation

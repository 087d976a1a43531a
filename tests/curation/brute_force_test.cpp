// Each command against the rule applied straight from its definition, all pairs, on random lists
// with clusters, exact ties, the date line, the poles, opposite carriageways and both-way points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/decimal_value.h"
#include "curation/diff.h"
#include "curation/merge.h"
#include "point_list/point_source.h"
#include "tests/support/temp_dir.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

// A point as the jobs read it: the seven slot texts.
struct Point {
    FieldSlots slots;
};

// Goes through the program's own reader, so a short line arrives with the fields it keeps from the
// line before. A failed open or read is recorded by EXPECT and the function still returns, because
// ASSERT cannot be used in a function that returns a value.
std::vector<Point> ReadPoints(const fs::path& path) {
    PointListFile reader;
    EXPECT_TRUE(reader.Open(path).Ok());
    std::vector<Point> points;
    PointLine line;
    while (reader.Next(line)) {
        if (!line.IsHeader()) {
            Point point;
            // The line object is reused by the next read, so its slots are copied out first.
            std::copy(line.slots.begin(), line.slots.end(), point.slots.begin());
            points.push_back(point);
        }
    }
    EXPECT_TRUE(reader.ReadStatus().Ok());
    return points;
}

// The definitions, written out again without the program's shortcuts.
double Distance(const Point& a, const Point& b) {
    // Both tests compare the distances found here with the program's by ==. Reordering this
    // arithmetic may change the last bit, which is enough to fail them.
    const double rad = std::numbers::pi / 180;
    const double lat1 = DecimalValue(a.slots[kLatit]);
    const double lat2 = DecimalValue(b.slots[kLatit]);
    const double lon1 = DecimalValue(a.slots[kLonit]);
    const double lon2 = DecimalValue(b.slots[kLonit]);
    const double h = std::pow(std::sin((lat2 - lat1) * rad / 2), 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) *
                         std::pow(std::sin((lon2 - lon1) * rad / 2), 2);
    // Rounding can lift h slightly above 1 for opposite points, and asin would then give NaN.
    return 2 * 6371008.8 * std::asin(std::sqrt(std::min(h, 1.0)));
}

// The headings a point watches: heading 90 in mode "2" gives 90 and 270. Mode "0" needs no entry
// here because Agree settles it before asking.
std::vector<double> Covered(const Point& p) {
    const double heading = DecimalValue(p.slots[kAngle]);
    if (p.slots[kMode] == "2") {
        return {heading, heading + 180};
    }
    return {heading};
}

bool Agree(const Point& a, const Point& b) {
    if (a.slots[kMode] == "0" || b.slots[kMode] == "0") {
        return true;
    }
    for (const double x : Covered(a)) {
        for (const double y : Covered(b)) {
            // Folds the difference into 0 to 180 degrees: 350 against 35 gives 315, then 360 - 315
            // = 45, which still agrees. The fmod handles differences beyond a turn, such as -90
            // against 315: 405 becomes 45.
            const double d = std::fmod(std::fabs(x - y), 360);
            if (std::min(d, 360 - d) <= 45) {
                return true;
            }
        }
    }
    return false;
}

// Returns the distance when type, heading and range all match, so callers can rank the matches as
// well as find them. The limit is inclusive.
std::optional<double> Same(const Point& a, const Point& b, double metres) {
    const auto type = [](const Point& p) {
        // Types are compared as whole numbers, so a fraction in the text is cut off.
        return static_cast<std::uint8_t>(std::trunc(DecimalValue(p.slots[kType])));
    };
    const double d = Distance(a, b);
    if (type(a) == type(b) && Agree(a, b) && d <= metres) {
        return d;
    }
    return std::nullopt;
}

// Lines of a list: clusters around places that try the rule, exact copies, short lines.
class ListMaker {
  public:
    // The seed drives each choice, so a failure reported with its seed can be repeated in the same
    // build.
    explicit ListMaker(unsigned seed) : random_(seed) {}

    std::string RandomLine() {
        struct Place {
            double lat;
            double lon;
        };
        // The second and third places lie 0.0001 degrees apart across the date line, about 11 m,
        // so their clusters mix although their longitudes have opposite signs. The fourth is about
        // 4 m from the north pole.
        static constexpr Place kPlaces[] = {{60.17, 24.94}, {0, 179.99995}, {0, -179.99995},
                                            {89.99996, 10}, {-90, 0},       {-33.9, 151.2}};
        const Place place = kPlaces[Pick(std::size(kPlaces))];
        const double north = Uniform(-40, 40);
        const double east = Uniform(-40, 40);
        // 111195 is metres per degree of latitude. Near the poles an offset of up to 40 m can step
        // past 90, so the latitude is clamped.
        const double lat = std::clamp(place.lat + north / 111195.0, -90.0, 90.0);
        // A degree of longitude shrinks with the cosine of the latitude: at 60.17 it is about half
        // as long, so 40 m east needs about 0.0007 degrees instead of 0.00036.
        const double across = std::cos(lat * std::numbers::pi / 180);
        // At the south pole longitude hardly moves a point, so any value will do. Elsewhere the
        // floor of 1e-3 keeps the division finite when the latitude was clamped to 90. Longitudes
        // slightly beyond 180 are left as they are, to try the wrap.
        const double lon = place.lat == -90
                               ? Uniform(-180, 180)
                               : place.lon + east / (111195.0 * std::max(across, 1e-3));
        // Chosen to fall on and around the 45 degree limit: 0 with 45 agrees, 0 with 46 does not,
        // and 100 both ways meets 325 exactly at the limit. -90 and 270 are one direction in two
        // spellings.
        static constexpr const char* kHeadings[] = {"0",   "45", "90", "135", "180", "225", "270",
                                                    "315", "44", "46", "359", "100", "325", "-90"};
        static constexpr const char* kModes[] = {"0", "1", "2", "2", "1"};
        // "60" and "60.0" are different texts with one value, which the diff must not take for a
        // speed change.
        static constexpr const char* kSpeeds[] = {"50", "60", "60.0"};
        char text[160];
        std::snprintf(text, sizeof text, "%d,%.7f,%.7f,%d,%s,%s,%s", ++id_, lon, lat,
                      Pick(4) == 0 ? 2 : 1, kSpeeds[Pick(3)], kModes[Pick(5)],
                      kHeadings[Pick(std::size(kHeadings))]);
        return text;
    }

    // Another line for the list so far: a copy, the other carriageway, a short line, a new one.
    std::string NextLine(const std::vector<std::string>& lines) {
        // Out of 20: two rolls copy a line, two make an opposite carriageway, one cuts a line
        // short and the rest give a new line. While the list is empty the first four also give a
        // new line, since there is nothing to copy.
        const int roll = Pick(20);
        if (!lines.empty() && roll < 2) {
            return lines[Pick(lines.size())];
        }
        if (!lines.empty() && roll < 4) {
            std::string other = lines[Pick(lines.size())];
            const std::size_t mode = NthComma(other, 5);
            if (mode != std::string::npos) {
                // On a full line the fifth comma ends the speed, so position, type and speed stay,
                // while the direction becomes one-way at 90 or 270.
                other = other.substr(0, mode) + ",1," + std::to_string(90 + 180 * Pick(2));
            }
            return other;
        }
        const std::string line = RandomLine();
        // Cutting at the third comma leaves id, longitude and latitude; the reader fills in the
        // rest from the line before.
        return roll == 4 ? line.substr(0, NthComma(line, 3)) : line;
    }

    // A later release of `lines`: most kept, some moved a little, some changed, some gone.
    std::vector<std::string> Release(const std::vector<std::string>& lines) {
        std::vector<std::string> next;
        for (const std::string& line : lines) {
            // Out of 20: roll 0 drops the line, 1 changes the speed, 2 and 3 move the point, and
            // the others keep it as it is.
            const int roll = Pick(20);
            if (roll == 0) {
                continue;
            }
            std::string changed = line;
            if (roll == 1 && NthComma(line, 6) != std::string::npos) {
                const std::size_t speed = NthComma(line, 4);
                // Replaces the text between the fourth and fifth commas: "5,24.9,60.1,1,50,1,90"
                // becomes "5,24.9,60.1,1,70,1,90".
                changed = line.substr(0, speed) + ",70" + line.substr(NthComma(line, 5));
            } else if (roll <= 3) {
                // Half a metre or two metres north.
                const std::size_t lat = NthComma(line, 2);
                // A short line ends with its latitude and has no third comma, so the field then
                // runs to the end of the line.
                const std::size_t end = std::min(NthComma(line, 3), line.size());
                const double value = DecimalValue(line.substr(lat + 1, end - lat - 1));
                char moved[32];
                // The two steps straddle the 1 m under which the diff calls an otherwise equal
                // point unchanged. The cap at 90 keeps a point near the pole on the globe.
                std::snprintf(moved, sizeof moved, "%.7f",
                              std::min(value + (roll == 2 ? 0.5 : 2) / 111195.0, 90.0));
                changed = line.substr(0, lat + 1) + moved + line.substr(end);
            }
            next.push_back(changed);
            if (Pick(10) == 0) {
                // Drawn from the release so far, so it may duplicate a line just written and give
                // one old point two candidates.
                next.push_back(NextLine(next));
            }
        }
        return next;
    }

    // Gives 0 to n - 1. n must be at least 1, or the range of the distribution would be reversed.
    int Pick(std::size_t n) { return std::uniform_int_distribution<int>(0, int(n) - 1)(random_); }

  private:
    double Uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }
    static std::size_t NthComma(const std::string& line, int n) {
        // Starting at npos makes the first search begin at 0, because npos + 1 wraps around.
        std::size_t at = std::string::npos;
        for (int i = 0; i < n; ++i) {
            at = line.find(',', at + 1);
            if (at == std::string::npos) {
                // With fewer than n commas the end of the line stands in, so substr up to this
                // position takes the whole line.
                return line.size();
            }
        }
        return at;
    }

    std::mt19937 random_;
    // Counts on across the lists of one maker, so a newly made line gets an id not used before;
    // copies keep theirs.
    int id_ = 0;
};

std::vector<std::string> RandomList(ListMaker& maker, int count) {
    std::vector<std::string> lines;
    // NextLine sees the list as it grows, so duplicates can refer to any earlier line.
    while (static_cast<int>(lines.size()) < count) {
        lines.push_back(maker.NextLine(lines));
    }
    return lines;
}

fs::path WriteList(const test::TempDir& dir, const std::string& name,
                   const std::vector<std::string>& lines, bool header) {
    std::string text = header ? "IDX,LON,LAT,TYPE,SPEED,DIR,ANGLE\n" : "";
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    test::WriteFile(dir / name, text);
    return dir / name;
}

// Points of a cluster lie up to 40 m from its centre along each axis. 5 m therefore splits
// clusters, 30 m joins parts of them, and 2000 m leaves type and heading to decide within a
// cluster.
constexpr double kDistances[] = {30, 5, 2000};

TEST(BruteForceTest, MergeKeepsWhatTheRuleKeeps) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        for (const double metres : kDistances) {
            test::TempDir dir;
            ListMaker maker(seed);
            const std::vector<std::string> first = RandomList(maker, 250);
            // Braces evaluate their elements from left to right, which fixes the order in which
            // the maker's random numbers are used. The second list has no header, so both forms
            // are read.
            const std::vector<fs::path> paths = {
                WriteList(dir, "a.txt", first, true),
                WriteList(dir, "b.txt", maker.Release(first), false),
                WriteList(dir, "c.txt", RandomList(maker, 150), true)};
            std::vector<Point> all;
            std::vector<PointInput> sources;
            for (std::uint32_t source = 0; source < paths.size(); ++source) {
                const std::vector<Point> points = ReadPoints(paths[source]);
                // Indices run through the lists in source order; the report's point and kept
                // numbers are compared with these.
                all.insert(all.end(), points.begin(), points.end());
                sources.emplace_back(paths[source]);
            }
            // Straight from the definition: each point against every point kept before it.
            std::vector<std::uint32_t> kept;
            std::vector<curation::DroppedPoint> dropped;
            for (std::uint32_t point = 0; point < all.size(); ++point) {
                std::optional<std::uint32_t> closest;
                double best = 0;
                for (const std::uint32_t k : kept) {
                    // The strict comparison leaves a tie with the point kept earlier.
                    if (const auto d = Same(all[k], all[point], metres);
                        d && (!closest || *d < best)) {
                        closest = k;
                        best = *d;
                    }
                }
                if (closest) {
                    // A dropped point does not join the kept ones, so it cannot drop others. With
                    // a 30 m limit and matching points at 0, 20 and 40 m, the second goes and the
                    // third stays, being 40 m from the first.
                    dropped.push_back({point, *closest, best});
                } else {
                    kept.push_back(point);
                }
            }

            curation::MergeOptions options;
            options.metres = metres;
            curation::MergeReport report;
            ASSERT_TRUE(
                curation::Merge(sources, dir / "out.txt", dir / "report.csv", options, report)
                    .Ok());
            const std::vector<Point> written = ReadPoints(dir / "out.txt");
            ASSERT_EQ(written.size(), kept.size()) << "seed " << seed << ", " << metres << " m";
            for (std::size_t i = 0; i < kept.size(); ++i) {
                // Compares slot texts rather than values, so the merge must write numbers with
                // their original spelling and short lines with their kept fields.
                EXPECT_EQ(written[i].slots, all[kept[i]].slots)
                    << "seed " << seed << ", point " << i;
            }
            ASSERT_EQ(report.dropped.size(), dropped.size());
            for (std::size_t i = 0; i < dropped.size(); ++i) {
                const auto& got = report.dropped[i];
                const auto& want = dropped[i];
                // Distances must be equal to the last bit, not merely close.
                EXPECT_EQ(std::tie(got.point, got.kept, got.metres),
                          std::tie(want.point, want.kept, want.metres))
                    << "seed " << seed << ", dropped " << i;
            }
            EXPECT_EQ(test::ReadFile(dir / "out.txt").substr(0, 4), "IDX,");
        }
    }
}

TEST(BruteForceTest, DiffPairsWhatTheRulePairs) {
    for (unsigned seed = 11; seed <= 16; ++seed) {
        for (const double metres : kDistances) {
            test::TempDir dir;
            ListMaker maker(seed);
            const std::vector<std::string> first = RandomList(maker, 300);
            const fs::path oldPath = WriteList(dir, "old.txt", first, true);
            // Even seeds give the new list a header and odd ones leave it out.
            const fs::path newPath = WriteList(dir, "new.txt", maker.Release(first), seed % 2 == 0);
            const std::vector<Point> before = ReadPoints(oldPath);
            const std::vector<Point> after = ReadPoints(newPath);

            // All pairs, closest first, ties by the old line and then the new one.
            struct Pair {
                double d;
                std::size_t i;
                std::size_t j;
            };
            std::vector<Pair> pairs;
            for (std::size_t i = 0; i < before.size(); ++i) {
                for (std::size_t j = 0; j < after.size(); ++j) {
                    if (const auto d = Same(before[i], after[j], metres)) {
                        pairs.push_back({*d, i, j});
                    }
                }
            }
            std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
                // Pairing depends on this order, so ties need a fixed one; exact copies produce
                // many equal distances.
                return std::tie(a.d, a.i, a.j) < std::tie(b.d, b.i, b.j);
            });
            std::vector<std::optional<std::size_t>> oldPartner(before.size());
            std::vector<std::optional<Pair>> newPair(after.size());
            for (const Pair& pair : pairs) {
                // A pair counts only while both its points are free. Going closest first, a point
                // that loses its nearest partner can still take a farther one later in the list.
                if (!oldPartner[pair.i] && !newPair[pair.j]) {
                    oldPartner[pair.i] = pair.j;
                    newPair[pair.j] = pair;
                }
            }
            // Rows are expected in the new list's order for added and modified points, followed by
            // the removed ones in the old list's order.
            std::vector<curation::DiffRow> rows;
            std::uint64_t unchanged = 0;
            for (std::size_t j = 0; j < after.size(); ++j) {
                const auto j32 = static_cast<std::uint32_t>(j);
                if (!newPair[j]) {
                    rows.push_back({curation::Change::kAdded, 0, 0, j32, 0});
                    continue;
                }
                const Point& was = before[newPair[j]->i];
                const Point& is = after[j];
                // Reduces the mode to its meaning, so two different texts that both mean one way
                // are no change.
                const auto kind = [](const Point& p) {
                    return p.slots[kMode] == "0" ? 0 : p.slots[kMode] == "2" ? 2 : 1;
                };
                std::uint8_t changed = 0;
                if (DecimalValue(was.slots[kSpeet]) != DecimalValue(is.slots[kSpeet])) {
                    changed |= curation::kSpeedChanged;
                }
                if (kind(was) != kind(is)) {
                    changed |= curation::kDirectionTypeChanged;
                }
                // An all-round camera has no heading to change, so the new point's kind decides
                // whether headings are compared. They are compared as plain numbers: -90 and 270
                // count as different.
                if (kind(is) != 0 &&
                    DecimalValue(was.slots[kAngle]) != DecimalValue(is.slots[kAngle])) {
                    changed |= curation::kHeadingChanged;
                }
                // Moves under 1 m are tolerated when nothing else changed. The half-metre step of
                // a release passes here, while the two-metre step gives a modified row with no
                // change flag set.
                if (changed == 0 && newPair[j]->d < 1) {
                    ++unchanged;
                    continue;
                }
                rows.push_back({curation::Change::kModified, changed,
                                static_cast<std::uint32_t>(newPair[j]->i), j32, newPair[j]->d});
            }
            for (std::size_t i = 0; i < before.size(); ++i) {
                if (!oldPartner[i]) {
                    rows.push_back(
                        {curation::Change::kRemoved, 0, static_cast<std::uint32_t>(i), 0, 0});
                }
            }

            curation::DiffOptions options;
            options.metres = metres;
            curation::DiffResult result;
            ASSERT_TRUE(curation::Diff(oldPath, newPath, options, result).Ok());
            EXPECT_EQ(result.summary.unchanged, unchanged);
            ASSERT_EQ(result.rows.size(), rows.size()) << "seed " << seed << ", " << metres << " m";
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const auto& got = result.rows[r];
                const auto& want = rows[r];
                EXPECT_EQ(
                    std::tie(got.change, got.changed, got.oldIndex, got.newIndex, got.metres),
                    std::tie(want.change, want.changed, want.oldIndex, want.newIndex, want.metres))
                    << "seed " << seed << ", row " << r;
            }
        }
    }
}

}  // namespace
}  // namespace tarvelin

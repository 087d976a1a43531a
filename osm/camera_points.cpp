/*
 * Turns each camera's tags into a CR LF point line and a CSV report row, and keeps the counts
 * behind the summary. Add() picks a speed and a direction text, has ReadSpeed() and
 * ReadDirection() judge them, and raises counters that Take() later words into summary lines. A
 * value that can't be used doesn't drop the camera: its speed becomes 0 or its direction all
 * round, with a note in the row. Only a missing position leaves it out. Take() comes once, after
 * the last Add(), because it moves the collected texts away.
 */
#include "osm/camera_points.h"

#include <cstdlib>

#include "core/csv_text.h"
#include "core/number_text.h"
#include "core/quoted_text.h"

namespace tarvelin::osm {

namespace {

// The columns stand in the order in which Add() joins the fields of a row, so a change to either
// needs the same change in the other.
constexpr std::string_view kReportHeader =
    "line,osm_type,osm_id,relation,kind,type,maxspeed,speed,direction,dir_type,heading,note\r\n";

// `"none" 2, "DE:urban" 1`
std::string ByValue(const std::map<std::string, std::uint64_t>& counts) {
    // The map is walked in byte order of its keys, so equal counts give the same text whatever
    // order the cameras came in.
    std::string text;
    for (const auto& [value, count] : counts) {
        text += (text.empty() ? "" : ", ") + QuotedText(value, ForeignBytes::kEscaped, 40) + " " +
                DecimalText(count);
    }
    return text;
}

// A tag as the report shows it: where it was read and its text.
std::string Source(std::string_view where, std::int64_t id, std::string_view value) {
    std::string text(where);
    // An id of 0 is left out: a node's own tag reads "node: 50", as the row already has the node's
    // id, while a relation's reads "relation 12: 50".
    if (id != 0) {
        text += " " + DecimalText(id);
    }
    return text + ": " + std::string(value);
}

}  // namespace

std::string FixedDegreesText(std::int32_t tenMillionths) {
    // Widened to 64 bits first, because the magnitude of the lowest 32-bit value does not fit in
    // 32 bits.
    const std::int64_t value = tenMillionths;
    const std::uint64_t magnitude = static_cast<std::uint64_t>(std::llabs(value));
    // The sign is taken from the whole value, as the integer part alone would lose it: -5000000
    // has integer part 0 and must give "-0.5".
    std::string text = (value < 0 ? "-" : "") + DecimalText(magnitude / 10'000'000);
    std::uint64_t fraction = magnitude % 10'000'000;
    if (fraction == 0) {
        return text;
    }
    std::string digits = DecimalText(fraction);
    // Zeros in front restore the decimal place: 12345 becomes "0012345", so the result is
    // 0.0012345 and not 0.12345. The fraction is not 0 here, so the trimming below finds a digit
    // to stop at.
    digits.insert(0, 7 - digits.size(), '0');
    digits.erase(digits.find_last_not_of('0') + 1);
    return text + "." + digits;
}

// Only a reference to the table is kept, so the table must outlive this object.
CameraPoints::CameraPoints(const CameraTypes& types) : types_(types) {}

void CameraPoints::Add(const CameraTags& camera) {
    // Left before anything else is counted, so the point numbers stay without gaps and the kinds
    // add up to the points written.
    if (!camera.positioned) {
        ++withoutPosition_;
        return;
    }
    const std::string kind = camera.kind.empty() ? "maxspeed" : camera.kind;
    ++kinds_[kind];
    std::vector<std::string> notes;

    std::string speedTag;
    std::string speedText;
    // The first text that is not empty wins, in the order node, relation, way. A node's text that
    // ReadSpeed() can't use still wins, and the relation's is not tried in its place. The
    // assignment inside the call keeps the bare text for parsing, while the tag text gets its
    // source in front.
    if (!camera.nodeMaxspeed.empty()) {
        speedTag = Source("node", 0, speedText = camera.nodeMaxspeed);
    } else if (!camera.relationMaxspeed.empty()) {
        speedTag = Source("relation", camera.relation, speedText = camera.relationMaxspeed);
    } else if (!camera.wayMaxspeed.empty()) {
        speedTag = Source("way", camera.speedWay, speedText = camera.wayMaxspeed);
    }
    int speed = 0;
    if (!speedText.empty()) {
        const SpeedValue value = ReadSpeed(speedText);
        speed = value.kmh;
        if (value.kind == SpeedValue::Kind::kNoNumber) {
            ++speedsWithoutNumber_[speedText];
            notes.emplace_back("speed without a number, 0");
        } else if (value.kind == SpeedValue::Kind::kNotUnderstood) {
            ++speedsNotUnderstood_[speedText];
            notes.emplace_back("speed not understood, 0");
        }
    }

    std::string directionTag;
    std::string directionText;
    if (!camera.nodeDirection.empty()) {
        directionTag = Source("node", 0, directionText = camera.nodeDirection);
    } else if (!camera.relationDirection.empty()) {
        directionTag =
            Source("relation", camera.relation, directionText = camera.relationDirection);
    }
    // Type 0 with heading 0 means all round. It stays so for a camera without a direction text,
    // which gets no note, and for each case below that can't give a heading.
    int dirType = 0;
    int heading = 0;
    if (!directionText.empty()) {
        const DirectionValue value = ReadDirection(directionText);
        switch (value.kind) {
            case DirectionValue::Kind::kHeading:
                dirType = 1;
                heading = value.degrees;
                break;
            case DirectionValue::Kind::kNotUnderstood:
                ++directionsNotUnderstood_[directionText];
                notes.emplace_back("direction not understood, all round");
                break;
            // Forward, backward and both are relative to a road, so they need exactly one way and
            // its bearing. With no way or several there is nothing definite to turn them into
            // degrees.
            default:
                if (camera.ways != 1) {
                    ++(camera.ways == 0 ? onNoWay_ : onSeveralWays_);
                    notes.emplace_back(camera.ways == 0
                                           ? "on no way, all round"
                                           : "on " + DecimalText(std::int64_t{camera.ways}) +
                                                 " ways, all round");
                } else if (!camera.forward) {
                    ++withoutBearing_;
                    notes.emplace_back("no bearing on its way, all round");
                } else {
                    // Both keeps the forward bearing and is told apart by type 2. Backward adds
                    // half a turn, which WholeDegrees() brings back into range: a bearing of 200
                    // gives 380, then 20.
                    dirType = value.kind == DirectionValue::Kind::kBoth ? 2 : 1;
                    heading =
                        WholeDegrees(*camera.forward +
                                     (value.kind == DirectionValue::Kind::kBackward ? 180 : 0));
                }
                break;
        }
    }

    // Raised before it is used, so the first point has number 1, and the report row carries the
    // same number as its point line.
    ++out_.points;
    const std::string number = DecimalText(out_.points);
    const std::string type = DecimalText(std::int64_t{types_.TypeOf(kind)});
    const std::string speedField = DecimalText(std::int64_t{speed});
    const std::string dirTypeField = DecimalText(std::int64_t{dirType});
    const std::string headingField = DecimalText(std::int64_t{heading});
    out_.lines += number + "," + FixedDegreesText(camera.x) + "," + FixedDegreesText(camera.y) +
                  "," + type + "," + speedField + "," + dirTypeField + "," + headingField + "\r\n";

    std::string note;
    for (const std::string& part : notes) {
        note += (note.empty() ? "" : "; ") + part;
    }
    // Texts that come from tags pass through CsvField(), since they may hold commas or quotes. The
    // relation field is empty, not 0, for a camera without one.
    out_.reportRows += number + ",node," + DecimalText(camera.id) + "," +
                       (camera.relation != 0 ? DecimalText(camera.relation) : "") + "," +
                       CsvField(kind) + "," + type + "," + CsvField(speedTag) + "," + speedField +
                       "," + CsvField(directionTag) + "," + dirTypeField + "," + headingField +
                       "," + CsvField(note) + "\r\n";
}

ExtractCameras CameraPoints::Take(const ExtractCounts& counts) {
    std::vector<std::string>& summary = out_.summary;
    summary.push_back("read " + CountText(counts.nodes, "node") + ", " +
                      CountText(counts.ways, "way") + ", " +
                      CountText(counts.relations, "relation") + " (" +
                      DecimalText(counts.enforcements) + " enforcement)");
    std::string kinds;
    for (const auto& [kind, count] : kinds_) {
        kinds += (kinds.empty() ? "" : ", ") + QuotedText(kind, ForeignBytes::kEscaped, 40) + " " +
                 DecimalText(count);
    }
    summary.push_back("cameras found: " + DecimalText(out_.points) +
                      (kinds.empty() ? "" : " (" + kinds + ")"));
    // Leaves out a line whose counts are empty, so the summary names only what occurred.
    const auto add = [&summary](std::string_view what, const std::string& counts) {
        if (!counts.empty()) {
            summary.push_back(std::string(what) + counts);
        }
    };
    const auto count = [](std::uint64_t n, std::string_view what) {
        return n == 0 ? std::string() : std::string(what) + DecimalText(n);
    };
    add("speeds without a number, given as 0: ", ByValue(speedsWithoutNumber_));
    add("speeds not understood, given as 0: ", ByValue(speedsNotUnderstood_));
    add("directions not understood, all round: ", ByValue(directionsNotUnderstood_));
    std::string wayless = count(onSeveralWays_, "on several ways ");
    const std::string none = count(onNoWay_, "on no way ");
    const std::string flat = count(withoutBearing_, "no bearing on its way ");
    for (const std::string* part : {&none, &flat}) {
        if (!part->empty()) {
            wayless += (wayless.empty() ? "" : ", ") + *part;
        }
    }
    add("forward, backward or both without one way, all round: ", wayless);
    add("", count(counts.devicesMissing, "relation devices not in the extract: "));
    add("", count(withoutPosition_, "cameras without a position, left out: "));
    // Put in front only now, so that an extract without cameras still gives a report with its
    // header row.
    out_.reportRows.insert(0, kReportHeader);
    // A member is not moved by a plain return, so without std::move the texts would be copied.
    return std::move(out_);
}

}  // namespace tarvelin::osm

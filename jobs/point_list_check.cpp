#include "jobs/point_list_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <roaring/roaring.hh>

#include "core/decimal_value.h"
#include "core/number_text.h"
#include "device/record_encoding.h"
#include "jobs/file_kinds.h"
#include "jobs/messages.h"

namespace tarvelin {

namespace {

// A field as the jobs read it, and whether its whole text is that value.
struct FieldReading {
    double value = 0;
    bool plain = false;  // a sign, digits and an optional fraction, and nothing else
};

// One pass over the field, which for the plain decimals of few digits that lists hold gives
// DecimalValue's value without its second scan; any other text is left to DecimalValue.
FieldReading ReadField(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    std::size_t at = !text.empty() && (negative || text.front() == '+') ? 1 : 0;
    std::uint64_t digits = 0;
    std::size_t count = 0;
    std::size_t point = std::string_view::npos;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (IsDigit(c)) {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            ++count;
        } else if (c == '.' && point == std::string_view::npos) {
            point = count;
        } else {
            return {DecimalValue(text), false};
        }
    }
    if (count == 0) {
        return {DecimalValue(text), false};
    }
    if (count > kExactDecimalDigits) {
        return {DecimalValue(text), true};
    }
    return {
        ExactDecimalValue(negative, digits, point == std::string_view::npos ? 0 : count - point),
        true};
}

std::string_view TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Blank text must end here, because substr would throw with npos as its start.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// As many as SplitLine would assign if there were no limit of seven.
std::size_t FieldCount(std::string_view line) {
    if (line.empty()) {
        return 0;
    }
    const auto commas = static_cast<std::size_t>(std::count(line.begin(), line.end(), ','));
    // A trailing comma closes the last field instead of starting an empty one: "7,12," counts as 2
    // fields, "7,,12" as 3.
    return commas + 1 - (line.back() == ',' ? 1 : 0);
}

}  // namespace

namespace wording = messages::check;

std::string_view KindName(FindingKind kind) {
    // The names are indexed by enum value. The assertion compares only the counts, so a reordered
    // enum needs its names reordered by hand.
    static_assert(wording::kKindNames.size() == kFindingKinds, "a name for every kind");
    return wording::kKindNames[static_cast<std::size_t>(kind)];
}

std::uint64_t CheckSummary::Findings() const {
    return std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
}

PointListCheck::PointListCheck(Sink sink)
    : sink_(std::move(sink)), identifiers_(std::make_unique<Roaring>()) {}

// Defined here, where Roaring is a complete type, because unique_ptr needs that to delete it.
PointListCheck::~PointListCheck() = default;

void PointListCheck::CheckLine(const PointLine& point) {
    const std::string_view line = point.text;
    slots_ = &point.slots;
    ++summary_.lines;
    if (line.empty()) {
        // An empty line right after a header inherits "IDX" and is skipped with it.
        if (!point.IsHeader()) {
            ReportLine(line, FindingKind::kEmptyLine,
                       pointSeen_ ? wording::kRepeatsPreviousPoint : wording::kBecomesEmptyPoint);
            pointSeen_ = true;
        }
        return;
    }
    if (point.IsHeader()) {
        if (summary_.lines > 1) {
            ReportLine(line, FindingKind::kLateHeader, wording::kLateHeader);
        }
        return;
    }
    const std::size_t fields = FieldCount(line);
    if (fields < kSlotCount) {
        std::string kept;
        for (std::size_t slot = fields; slot < kSlotCount; ++slot) {
            kept += (slot == fields ? "" : ", ") + std::string(kSlots[slot].name);
        }
        ReportLine(line, FindingKind::kFewFields,
                   fmt::format(wording::kFewFields, CountText(fields, wording::kField), kept));
    } else if (fields > kSlotCount) {
        ReportLine(line, FindingKind::kManyFields, fmt::format(wording::kManyFields, fields));
    }
    CheckFields(std::min(fields, kSlotCount));
    CheckIdentifier();
    pointSeen_ = true;
}

void PointListCheck::Finish() {
    if (!pointSeen_) {
        ++summary_.counts[static_cast<std::size_t>(FindingKind::kNoPoint)];
        sink_(Finding{0, {}, {}, FindingKind::kNoPoint, wording::kNoPoint});
    }
}

void PointListCheck::CheckFields(std::size_t filled) {
    for (std::size_t slot = 0; slot < filled; ++slot) {
        const std::string_view field = (*slots_)[slot];
        if (slot == kMode) {
            if (field == "0" || field == "1" || field == "2") {
                continue;  // the usual modes, told without a parse
            }
            const FieldReading mode = ReadField(TrimSpaces(field));
            if (mode.plain && (mode.value == 0 || mode.value == 2)) {
                Report(slot, FindingKind::kModeNotExact,
                       mode.value == 0 ? wording::kModeNotZero : wording::kModeNotTwo);
            }
            continue;
        }
        if (slot == kAngle && (*slots_)[kMode] == "0") {
            continue;  // nine fixed headings: the angle is not used
        }
        const FieldReading reading = ReadField(field);
        const double value = reading.value;
        if (!reading.plain) {
            Report(slot, FindingKind::kNotNumber, wording::kNotPlainDecimal + DecimalText(value));
        }
        switch (slot) {
            case kLonit:
            case kLatit: {
                const int limit = slot == kLatit ? 90 : 180;
                if (value < -limit || value > limit) {
                    Report(slot, FindingKind::kOutOfRange,
                           fmt::format(wording::kCoordinateOutOfRange, kSlots[slot].name, limit,
                                       limit));
                }
                const std::int32_t scaled = EncodeDegrees(value);
                if (!FitsIn24Bits(scaled)) {
                    Report(slot, FindingKind::kNotIn24Bits,
                           fmt::format(wording::kNotIn24Bits,
                                       scaled < 0 ? wording::kNegative : wording::kTooLarge,
                                       DegreesText(Low24Bits(scaled))));
                }
                break;
            }
            case kType:
            case kSpeet: {
                const std::int32_t stored = Trunc(slot == kType ? value : value / 10.0);
                if (stored < 0 || stored > 0xFF) {
                    Report(slot, FindingKind::kWrapsIn8Bits,
                           slot == kType ? fmt::format(wording::kTypeWraps, stored & 0xFF)
                                         : fmt::format(wording::kSpeedWraps, stored & 0xFF));
                }
                break;
            }
            case kAngle: {
                const std::int32_t heading = Trunc(value);
                if (heading < 0 || heading > 359) {
                    Report(slot, FindingKind::kOutOfRange, wording::kHeadingOutOfRange);
                }
                break;
            }
            default:
                break;
        }
    }
}

void PointListCheck::CheckIdentifier() {
    const auto id = static_cast<std::uint32_t>(Trunc(ReadField((*slots_)[kId]).value));
    if (!identifiers_->addChecked(id)) {
        Report(kId, FindingKind::kDuplicateId,
               fmt::format(wording::kDuplicateId, static_cast<std::int32_t>(id)));
    }
}

void PointListCheck::Report(std::size_t slot, FindingKind kind, std::string detail) {
    ++summary_.counts[static_cast<std::size_t>(kind)];
    sink_(Finding{summary_.lines, std::string(kSlots[slot].name), std::string((*slots_)[slot]),
                  kind, std::move(detail)});
}

void PointListCheck::ReportLine(std::string_view line, FindingKind kind, std::string detail) {
    ++summary_.counts[static_cast<std::size_t>(kind)];
    sink_(Finding{summary_.lines, wording::kWholeLine, std::string(line), kind, std::move(detail)});
}

Status CheckPointList(const PointInput& points, const PointListCheck::Sink& sink,
                      CheckSummary& summary) {
    if (Status list = CheckPointListInput(points); !list) {
        return list;
    }
    PointListFile reader;
    if (Status opened = points.Open(reader); !opened) {
        return opened;
    }
    PointListCheck check(sink);
    PointLine line;
    while (reader.Next(line)) {
        check.CheckLine(line);
    }
    if (!reader.ReadStatus()) {
        summary = check.Summary();
        return reader.ReadStatus();
    }
    check.Finish();
    summary = check.Summary();
    return {};
}

Result<std::uint64_t> FlagPoints(const PointInput& points,
                                 const std::function<void(bool flagged)>& eachPoint) {
    if (Status list = CheckPointListInput(points); !list) {
        return list;
    }
    PointListFile reader;
    if (Status opened = points.Open(reader); !opened) {
        return opened;
    }
    bool found = false;
    PointListCheck check([&found](const Finding&) { found = true; });
    std::uint64_t lines = 0;
    PointLine line;
    while (reader.Next(line)) {
        found = false;
        check.CheckLine(line);
        lines += found ? 1 : 0;
        if (!line.IsHeader()) {
            eachPoint(found);
        }
    }
    if (!reader.ReadStatus()) {
        return reader.ReadStatus();
    }
    return lines;
}

}  // namespace tarvelin

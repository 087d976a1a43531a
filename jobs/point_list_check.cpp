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

// A sign, digits and an optional fraction, and nothing else: the whole text is the value the
// jobs read.
bool IsPlainDecimal(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    return whole.size() + fraction.size() > 0 && std::all_of(whole.begin(), whole.end(), IsDigit) &&
           std::all_of(fraction.begin(), fraction.end(), IsDigit);
}

// DecimalValue(text), without its scan for the whole numbers most fields hold: up to 15 digits
// are a double exactly, which the correctly rounded parse gives too.
double FieldValue(std::string_view text) {
    constexpr std::size_t kExactDigits = 15;
    if (text.empty() || text.size() > kExactDigits ||
        !std::all_of(text.begin(), text.end(), IsDigit)) {
        return DecimalValue(text);
    }
    std::uint64_t whole = 0;
    for (const char digit : text) {
        whole = whole * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    return static_cast<double>(whole);
}

std::string_view TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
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
    return commas + 1 - (line.back() == ',' ? 1 : 0);
}

}  // namespace

namespace wording = messages::check;

std::string_view KindName(FindingKind kind) {
    static_assert(wording::kKindNames.size() == kFindingKinds, "a name for every kind");
    return wording::kKindNames[static_cast<std::size_t>(kind)];
}

std::uint64_t CheckSummary::Findings() const {
    return std::accumulate(counts.begin(), counts.end(), std::uint64_t{0});
}

PointListCheck::PointListCheck(Sink sink)
    : sink_(std::move(sink)), identifiers_(std::make_unique<Roaring>()) {}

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
            const std::string_view trimmed = TrimSpaces(field);
            const double value = DecimalValue(trimmed);
            if (IsPlainDecimal(trimmed) && (value == 0 || value == 2)) {
                Report(slot, FindingKind::kModeNotExact,
                       value == 0 ? wording::kModeNotZero : wording::kModeNotTwo);
            }
            continue;
        }
        if (slot == kAngle && (*slots_)[kMode] == "0") {
            continue;  // nine fixed headings: the angle is not used
        }
        const double value = FieldValue(field);
        if (!IsPlainDecimal(field)) {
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
    const auto id = static_cast<std::uint32_t>(Trunc(FieldValue((*slots_)[kId])));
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

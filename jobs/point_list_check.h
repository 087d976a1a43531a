#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"
#include "point_list/point_source.h"

class Roaring;

namespace tarvelin {

// What a line of a point list does that the jobs accept silently but a device would not want.
enum class FindingKind : std::uint8_t {
    kNotNumber,     // a numeric field that reads as a prefix of its text, or as 0
    kOutOfRange,    // latitude, longitude or heading outside its range
    kNotIn24Bits,   // a latitude or longitude whose low 24 bits in the main record wrap
    kWrapsIn8Bits,  // a speed or type whose record byte wraps
    kModeNotExact,  // a mode meant as 0 or 2 that the jobs do not take as such
    kFewFields,     // later slots keep what earlier lines left in them
    kManyFields,    // fields after the seventh are ignored
    kEmptyLine,     // the previous point again
    kDuplicateId,   // an identifier an earlier point line already encodes to
    kLateHeader,    // a header line after the first line
    kNoPoint,       // the whole list gives no point: a finding of the file, at line 0
};
// Follows the last kind above.
inline constexpr std::size_t kFindingKinds = static_cast<std::size_t>(FindingKind::kNoPoint) + 1;

// Short name for summaries: "not a number", "out of range", ...
std::string_view KindName(FindingKind kind);

struct Finding {
    std::uint64_t line = 0;  // 1 for the first line; 0 for the file as a whole
    std::string field;       // the slot's name, or "line" for the line as a whole
    std::string text;        // the field's text, or the whole line
    FindingKind kind = FindingKind::kNotNumber;
    std::string detail;  // what the jobs make of it
};

struct CheckSummary {
    std::uint64_t lines = 0;
    std::array<std::uint64_t, kFindingKinds> counts{};

    std::uint64_t Findings() const;
};

// Lints a point list line by line with the jobs' own reading rules: the same splitting, the
// same slots kept across lines, the same header skip. It only reports; the jobs are unchanged.
class PointListCheck {
  public:
    using Sink = std::function<void(const Finding&)>;

    explicit PointListCheck(Sink sink);
    ~PointListCheck();
    PointListCheck(const PointListCheck&) = delete;
    PointListCheck& operator=(const PointListCheck&) = delete;

    // The lines of one file, in order, then Finish() once they have ended.
    void CheckLine(const PointLine& line);
    void Finish();
    const CheckSummary& Summary() const { return summary_; }

  private:
    void CheckFields(std::size_t filled);
    void CheckIdentifier();
    void Report(std::size_t slot, FindingKind kind, std::string detail);
    void ReportLine(std::string_view line, FindingKind kind, std::string detail);

    Sink sink_;
    const FieldViews* slots_ = nullptr;  // of the line being checked
    CheckSummary summary_;
    bool pointSeen_ = false;
    // Every identifier as encoded; a compressed bitmap stays small for millions of them.
    std::unique_ptr<Roaring> identifiers_;
};

// Streams the whole list through a PointListCheck. Fails, naming the file and the reason, when
// it cannot be read; the findings up to there have reached `sink`.
Status CheckPointList(const PointInput& points, const PointListCheck::Sink& sink,
                      CheckSummary& summary);

// Tells `eachPoint`, for the point lines of a list in order (header lines are no points), whether
// a finding concerns it, and gives how many lines have one: what a map of the list rings. Fails
// as CheckPointList does.
Result<std::uint64_t> FlagPoints(const PointInput& points,
                                 const std::function<void(bool flagged)>& eachPoint);

}  // namespace tarvelin

/*
 * Reads a point list, writes a line for each finding it is handed, and answers whether there were
 * findings. The parser fills the members, then Ask reads the points, gives them to CheckPointList
 * with a callback that formats the findings, and closes the output before it decides the result.
 * SummaryLine turns the counts gathered on the way into the last line of the report.
 */
#include <fmt/format.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/point_source_options.h"
#include "cli/question_command.h"
#include "cli/standard_output.h"
#include "core/number_text.h"
#include "core/quoted_text.h"
#include "jobs/point_list_check.h"

namespace tarvelin::cli {

namespace {

// A field of a binary file may be megabytes long: its start says enough.
constexpr std::size_t kQuotedFieldBytes = 60;

// With no findings only the number of lines is told; otherwise the kinds that occurred are listed
// with their counts, in the order of FindingKind.
std::string SummaryLine(const std::string& points, const CheckSummary& summary) {
    if (summary.Findings() == 0) {
        return fmt::format(messages::kCheckClean, points,
                           CountText(summary.lines, messages::kCheckLine));
    }
    std::vector<std::string> counts;
    for (std::size_t index = 0; index < kFindingKinds; ++index) {
        // The index of a count is the value of its kind, so the kinds must run from 0 to
        // kFindingKinds - 1 without gaps.
        const auto kind = static_cast<FindingKind>(index);
        const std::uint64_t count = summary.counts[index];
        if (count == 0) {
            continue;
        }
        // Most kinds read as "3 not a number"; those that name a thing take its plural.
        const bool noun = kind == FindingKind::kEmptyLine || kind == FindingKind::kDuplicateId ||
                          kind == FindingKind::kLateHeader;
        counts.push_back(noun ? CountText(count, KindName(kind))
                              : fmt::format("{} {}", count, KindName(kind)));
    }
    return fmt::format(
        messages::kCheckSummary, points, CountText(summary.lines, messages::kCheckLine),
        CountText(summary.Findings(), messages::kCheckFindings), fmt::join(counts, ", "));
}

class CheckCommand : public QuestionCommand {
  public:
    explicit CheckCommand(CLI::App& app);

  private:
    // Whether the list has findings.
    Result<bool> Ask() override;

    // As typed: both the name to open and the prefix of each finding's line.
    std::string points_;
};

// True means findings. A failure to read or to write is returned as a failure instead, so it
// cannot pass for an answer.
Result<bool> CheckCommand::Ask() {
    const Result<PointInput> input = ReadPoints(points_);
    if (!input) {
        return input.Failure();
    }
    StandardOutput out;
    const auto print = [&](const Finding& finding) {
        if (finding.line == 0) {
            out.Write(fmt::format(messages::kCheckFileFinding, points_, KindName(finding.kind),
                                  finding.detail));
            return;
        }
        out.Write(fmt::format(messages::kCheckFinding, points_, finding.line, finding.field,
                              QuotedText(finding.text, ForeignBytes::kAsTheyAre, kQuotedFieldBytes),
                              finding.detail));
    };
    CheckSummary summary;
    const Status read = CheckPointList(*input, print, summary);
    WarnOfLongLine(*input);
    // A list whose reading failed gets no summary, since its counts would be incomplete.
    if (read && !quiet_) {
        out.Write(SummaryLine(points_, summary));
    }
    // Closed before either failure is returned, so that findings written before the reading broke
    // off are still delivered.
    const Status written = out.Close();
    // Neither a clean list nor findings: the caller cannot tell what the list holds.
    if (!read) {
        // The read failure comes first: when both went wrong, it is the one reported.
        return read;
    }
    if (!written) {
        return written;
    }
    return summary.Findings() > 0;
}

CheckCommand::CheckCommand(CLI::App& app)
    : QuestionCommand(app, "check",
                      "Warn about point list lines that the jobs would accept but encode badly.") {
    Describe(
        "The list is read exactly as the jobs read it. Each finding is one line:\n"
        "POINTS:LINE: FIELD \"TEXT\": what the jobs make of it, FIELD being id, longitude,\n"
        "latitude, type, speed, direction type or heading (line for the whole line); a TEXT\n"
        "longer than 60 bytes is cut there and followed by ... and its length. A list that\n"
        "yields no point (empty, or header lines only) is a finding of its own, POINTS: no\n"
        "point: .... A summary\n"
        "line with the count of each kind ends the report (not with --quiet). Nothing is\n"
        "changed: the jobs' output stays the same.\n"
        "\n"
        "Exit status: 0 no findings, 1 findings, 2 wrong usage, 3 the list could not be read\n"
        "(or the report not written).\n"
        "\n" +
            JobPointsHelp() +
            " The line numbers of a GIS file's findings are those of that point list, its\n"
            "header line being line 1.",
        {"tarvelin-cli check points.txt", "tarvelin-cli check cameras.geojson"});
    Options()
        .add_option("POINTS", points_, "the point list (comma-separated text) or a GIS file")
        ->required();
    AddSourceOptions(Options(), source_);
}

}  // namespace

std::unique_ptr<Command> MakeCheckCommand(CLI::App& app) {
    return std::make_unique<CheckCommand>(app);
}

}  // namespace tarvelin::cli

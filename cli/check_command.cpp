#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/point_source_options.h"
#include "cli/standard_output.h"
#include "core/number_text.h"
#include "core/quoted_text.h"
#include "jobs/point_list_check.h"

namespace tarvelin::cli {

namespace {

// A field of a binary file may be megabytes long: its start says enough.
constexpr std::size_t kQuotedFieldBytes = 60;

std::string SummaryLine(const std::string& points, const CheckSummary& summary) {
    if (summary.Findings() == 0) {
        return fmt::format(messages::kCheckClean, points,
                           CountText(summary.lines, messages::kCheckLine));
    }
    std::vector<std::string> counts;
    for (std::size_t index = 0; index < kFindingKinds; ++index) {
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

int Check(const std::string& points, const geodata::ImportOptions& source, bool quiet) {
    const std::optional<PointInput> input = ReadJobPoints(points, source, quiet);
    if (!input) {
        return kExitUnreadable;
    }
    StandardOutput out;
    const auto print = [&](const Finding& finding) {
        if (finding.line == 0) {
            out.Write(fmt::format(messages::kCheckFileFinding, points, KindName(finding.kind),
                                  finding.detail));
            return;
        }
        out.Write(fmt::format(messages::kCheckFinding, points, finding.line, finding.field,
                              QuotedText(finding.text, ForeignBytes::kAsTheyAre, kQuotedFieldBytes),
                              finding.detail));
    };
    CheckSummary summary;
    const Status read = CheckPointList(*input, print, summary);
    WarnOfLongLine(*input);
    if (read && !quiet) {
        out.Write(SummaryLine(points, summary));
    }
    const Status written = out.Close();
    if (!read || !written) {
        // Neither a clean list nor findings: the caller cannot tell what the list holds.
        PrintMessage(read ? written.Message() : read.Message());
        return kExitUnreadable;
    }
    return summary.Findings() == 0 ? kExitOk : kExitFailed;
}

}  // namespace

void AddCheckCommand(CLI::App& app, int& exitCode) {
    auto* command = app.add_subcommand(
        "check", "Warn about point list lines that the jobs would accept but encode badly.");
    DescribeCommand(
        *command,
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
    auto points = std::make_shared<std::string>();
    auto quiet = std::make_shared<bool>(false);
    auto source = std::make_shared<geodata::ImportOptions>();
    command->add_option("POINTS", *points, "the point list (comma-separated text) or a GIS file")
        ->required();
    AddSourceOptions(*command, *source);
    AddQuietFlag(*command, *quiet);
    command->callback(
        [points, source, quiet, &exitCode] { exitCode = Check(*points, *source, *quiet); });
}

}  // namespace tarvelin::cli

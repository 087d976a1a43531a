#include <fmt/format.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/standard_output.h"
#include "jobs/point_list_check.h"

namespace tarvelin::cli {

namespace {

// Quoted, with control bytes, quotes and backslashes escaped, so that no text of the list can
// move the cursor or hide part of the report. Other bytes pass as they are.
std::string QuotedText(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            fmt::format_to(std::back_inserter(quoted), "\\x{:02x}", byte);
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string SummaryLine(const std::string& points, const CheckSummary& summary) {
    if (summary.Findings() == 0) {
        return fmt::format("{}: {} lines, no findings\n", points, summary.lines);
    }
    std::vector<std::string> counts;
    for (std::size_t kind = 0; kind < kFindingKinds; ++kind) {
        if (summary.counts[kind] > 0) {
            counts.push_back(fmt::format("{} {}", summary.counts[kind],
                                         KindName(static_cast<FindingKind>(kind))));
        }
    }
    return fmt::format("{}: {} lines, {} findings ({})\n", points, summary.lines,
                       summary.Findings(), fmt::join(counts, ", "));
}

int Check(const std::string& points) {
    StandardOutput out;
    const auto print = [&](const Finding& finding) {
        out.Write(fmt::format("{}:{}: {} {}: {}\n", points, finding.line, finding.field,
                              QuotedText(finding.text), finding.detail));
    };
    CheckSummary summary;
    std::string readError;
    const bool read = CheckPointList(points, print, summary, readError);
    if (read) {
        out.Write(SummaryLine(points, summary));
    }
    std::string writeError;
    const bool written = out.Close(writeError);
    if (!read || !written) {
        return Failed((read ? writeError : readError));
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
        "POINTS:LINE: FIELD \"TEXT\": what the jobs make of it. A summary line with the count\n"
        "of each kind ends the report. Exit status 0 for a clean list, 1 when anything was\n"
        "found. Nothing is changed: the jobs' output stays the same.",
        {"tarvelin-cli check points.txt"});
    auto points = std::make_shared<std::string>();
    command->add_option("POINTS", *points, "the point list (comma-separated text)")->required();
    command->callback([points, &exitCode] { exitCode = Check(*points); });
}

}  // namespace tarvelin::cli

/*
 * Carries out what the commands share: help text, the quiet flag, the reading of points, and the
 * path from a job's outcome to the exit status. Execute calls the command's own Run, which may go
 * through RunJob or ReadLists; both get their points from ReadPoints. Failures travel back as
 * Status values, and Execute prints those that carry a message.
 */
#include "cli/command.h"

#include <cstdio>

#include "cli/commands.h"
#include "cli/point_source_options.h"
#include "io/output_place.h"
#include "jobs/file_kinds.h"
#include "jobs/job_points.h"

namespace tarvelin::cli {

Command::Command(CLI::App& app, const std::string& name, const std::string& summary)
    : command_(app.add_subcommand(name, summary)) {}

void Command::Describe(const std::string& about, const std::vector<std::string>& examples) {
    std::string footer = about.empty() ? "" : about + "\n\n";
    footer += "Example:";
    for (const std::string& example : examples) {
        footer += "\n  " + example;
    }
    command_->footer(footer);
    // The top-level help ends with one example of every command, in the order they were added.
    CLI::App& top = *command_->get_parent();
    // Needs at least one example. The first command described starts the text with "Examples:",
    // each later one appends to it.
    top.footer((top.get_footer().empty() ? "Examples:" : top.get_footer()) + "\n  " +
               examples.front());
}

void Command::AddQuietFlag() {
    command_->add_flag("-q,--quiet", quiet_, kQuietHelp);
    // Given before the command's name, the program's own flag stands for it.
    const CLI::Option* before = command_->get_parent()->get_option("--quiet");
    // The flags can only be judged once they are parsed, hence the callback. It captures this, so
    // the object must outlive the parse; the parent must have its own --quiet before this method
    // is called.
    command_->parse_complete_callback([this, before] { quiet_ = quiet_ || before->count() > 0; });
}

int Command::Execute() {
    const Status outcome = Run();
    if (!outcome && !outcome.Message().empty()) {
        PrintMessage(outcome.Message());
    }
    return ExitStatusOf(outcome);
}

int Command::ExitStatusOf(const Status& outcome) const {
    return outcome ? kExitOk : FailureExitStatus(outcome);
}

Result<PointInput> Command::ReadPoints(const std::string& name) const {
    Result<JobPoints> opened = WithProgressBar([&](auto progress) {
        // A copy, as source_ must not keep a callback into a bar that is gone after this call.
        geodata::ImportOptions withBar = source_;
        withBar.progress = progress;
        return OpenJobPoints(name, withBar);
    });
    if (!opened) {
        // Only the message is kept: the failure's kind could otherwise turn the exit status into
        // that of wrong usage.
        return Status::Error(opened.Failure().Message());
    }
    JobPoints& points = *opened;
    if (points.input.IsCopy()) {
        PrintImportWarnings(points.report);
        if (!quiet_) {
            const std::string lines = ImportDetailLines(points.report) +
                                      geodata::PointsReadFrom(points.report, name) + "\n";
            std::fputs(lines.c_str(), stderr);
        }
    }
    return std::move(points.input);
}

Result<std::vector<PointInput>> Command::ReadLists(const std::vector<std::string>& names) const {
    std::vector<PointInput> lists;
    for (const std::string& name : names) {
        if (name == kStandardStreamName) {
            return Status::Error(
                "Cannot read a list from standard input here: each list is read twice; "
                "name a file");
        }
        Result<PointInput> list = ReadPoints(name);
        if (!list) {
            return list.Failure();
        }
        if (Status points = CheckPointListInput(*list); !points) {
            return points;
        }
        lists.push_back(std::move(*list));
    }
    return lists;
}

Status Command::RunJob(const std::string& points, const std::string& dataOut,
                       const Job& job) const {
    const Result<PointInput> input = ReadPoints(points);
    if (!input) {
        return input.Failure();
    }
    ConsoleOutlets outlets(quiet_);
    if (dataOut == kStandardStreamName) {
        // Set before the job runs, so that no completion message slips in among the data.
        outlets.KeepStandardOutputForData();
    }
    Status done = job(*input, outlets);
    // Closed only after success: a completion message that could not be delivered turns it into a
    // failure, whose reason Close has already printed.
    if (done && !outlets.Close()) {
        done = AlreadyShown();
    }
    WarnOfLongLine(*input);
    return done;
}

}  // namespace tarvelin::cli

#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "cli/console_outlets.h"
#include "core/status.h"
#include "geodata/point_import.h"
#include "point_list/point_source.h"

namespace tarvelin::cli {

// One command of tarvelin-cli: a subcommand whose options are parsed into the object's members,
// and Run, its work once they are. What the commands share is defined here once: --quiet, the
// last of every command's options; the storage of --force and of the options that choose what
// is read of a GIS file; the reading of a job's points; the progress bar; the exit status.
class Command {
  public:
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    virtual ~Command() = default;

    // Ends the command's options with -q/--quiet (no status texts, progress or completion
    // messages; errors and warnings still go to standard error); called once its own are added.
    void AddQuietFlag();
    bool Chosen() const { return command_->parsed(); }
    // Runs the command, prints why it failed, and gives its exit status.
    int Execute();

  protected:
    // The subcommand `name` of `app`, listed with `summary`.
    Command(CLI::App& app, const std::string& name, const std::string& summary);

    // Ends the command's help with `about` (none when empty) and its examples, and adds the
    // first example to the top-level help.
    void Describe(const std::string& about, const std::vector<std::string>& examples);

    // The command's work, once its options are parsed. A failure's message is printed unless
    // it is empty: the job's outlets have shown the reason (AlreadyShown).
    virtual Status Run() = 0;
    // 0 success, 2 wrong usage, 1 any other failure.
    virtual int ExitStatusOf(const Status& outcome) const;

    CLI::App& Options() const { return *command_; }

    // The points of `name` as every job reads them (OpenJobPoints): a GIS file with the bar,
    // its warnings and (unless quiet) import's report on standard error. A source that cannot
    // be read fails the command as a failed job, whatever the kind of its reason.
    Result<PointInput> ReadPoints(const std::string& name) const;
    // Each list's points as ReadPoints reads them. The list commands read a list twice, so
    // standard input is refused.
    Result<std::vector<PointInput>> ReadLists(const std::vector<std::string>& names) const;

    // Runs `job` on the points of `points` (ReadPoints) with the console's outlets, whose
    // completion messages go to standard error when `dataOut` is `-` (standard output carries
    // the data then), and warns of a long line the reading met. The job's failure is shown
    // through the outlets or returned.
    using Job = std::function<Status(const PointInput& points, ConsoleOutlets& outlets)>;
    Status RunJob(const std::string& points, const std::string& dataOut, const Job& job) const;

    // Runs `work` with a progress callback that draws the bar (on a terminal, unless quiet);
    // the bar ends before anything else is printed.
    template <typename Work>
    auto WithProgressBar(Work work) const {
        ConsoleOutlets bar(quiet_);
        return work([&bar](int percent) { bar.SetProgress(percent); });
    }

    bool quiet_ = false;
    bool force_ = false;             // for the commands that add --force
    geodata::ImportOptions source_;  // for the commands that add the source options

  private:
    CLI::App* command_;
};

// The failure of a job whose outlets have shown the reason: nothing is left to print.
inline Status AlreadyShown() { return Status::Error({}); }

}  // namespace tarvelin::cli

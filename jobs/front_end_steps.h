#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/outlets.h"
#include "device/record_layout.h"

namespace tarvelin::staging {
class StagingDatabase;
class TableCursor;
}  // namespace tarvelin::staging

namespace tarvelin {

class PointInput;

// The jobs as the dialog and the command-line tool start them, so both say and do the same.

// The packaging job over a front end's open staging store.
class PackagingJob {
  public:
    // Opens the whole table's cursor at once, so a store that cannot be read is reported
    // before any job. A failure is shown and the front end goes on.
    PackagingJob(staging::StagingDatabase& database, Outlets& outlets);
    ~PackagingJob();
    PackagingJob(const PackagingJob&) = delete;
    PackagingJob& operator=(const PackagingJob&) = delete;

    // The packaging run, then its completion message. False, with the reasons shown, when the
    // run failed.
    [[nodiscard]] bool Run(const PointInput& points, const std::filesystem::path& packagePath,
                           const std::optional<PackageDate>& date = std::nullopt);
    // The same, told to `outlets` instead (the dialog's job thread has outlets of its own).
    [[nodiscard]] bool Run(Outlets& outlets, const PointInput& points,
                           const std::filesystem::path& packagePath,
                           const std::optional<PackageDate>& date = std::nullopt);

  private:
    staging::StagingDatabase& database_;
    Outlets& outlets_;
    std::unique_ptr<staging::TableCursor> cursor_;
};

// The Earth text conversion, then its completion message. False, with the reason shown, when it
// failed.
bool RunEarthJob(const PointInput& points, const std::filesystem::path& earthPath,
                 Outlets& outlets);

// Why a job stopped when `failure` escaped it: memory ran out, or a fault it did not expect. The
// outputs are as they were, since nothing reaches its place before a job has finished.
std::string EscapedFailureReason(const std::exception_ptr& failure);

}  // namespace tarvelin

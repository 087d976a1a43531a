/*
 * Runs the two jobs for a front end: refuse an input that is really a package, do the work, and
 * show the completion message only when that succeeded. PackagingJob opens one cursor at
 * construction and lends it to its packaging runs, while RunEarthJob needs no store.
 * EscapedFailureReason turns an exception that got out of a job into text.
 */
#include "jobs/front_end_steps.h"

#include <new>

#include "jobs/earth_text.h"
#include "jobs/file_kinds.h"
#include "jobs/messages.h"
#include "jobs/packaging_run.h"
#include "point_list/point_source.h"
#include "staging/staging_database.h"
#include "staging/staging_error.h"
#include "staging/table_cursor.h"

namespace tarvelin {

PackagingJob::PackagingJob(staging::StagingDatabase& database, Outlets& outlets)
    : database_(database), outlets_(outlets), cursor_(std::make_unique<staging::TableCursor>()) {
    // Catching here lets construction finish: the object exists even when its cursor failed to
    // open.
    try {
        cursor_->Open(database_, staging::kSelectAll);
    } catch (const staging::StagingError& e) {
        ReportComError(e, outlets_);
    }
}

PackagingJob::~PackagingJob() = default;

bool PackagingJob::Run(const PointInput& points, const std::filesystem::path& packagePath,
                       const std::optional<PackageDate>& date) {
    return Run(outlets_, points, packagePath, date);
}

bool PackagingJob::Run(Outlets& outlets, const PointInput& points,
                       const std::filesystem::path& packagePath,
                       const std::optional<PackageDate>& date) {
    // Comes before RunPackaging, so a refused input never starts a run.
    if (Status list = CheckPointListInput(points); !list) {
        ShowFailure(outlets, list);
        return false;
    }
    if (!RunPackaging(database_, *cursor_, outlets, points, packagePath, date)) {
        return false;
    }
    outlets.ShowMessage(Text(JobText::kPackagingDone), MessageKind::kCompletion);
    return true;
}

bool RunEarthJob(const PointInput& points, const std::filesystem::path& earthPath,
                 Outlets& outlets) {
    if (Status list = CheckPointListInput(points); !list) {
        ShowFailure(outlets, list);
        return false;
    }
    if (!ConvertToEarthText(points, earthPath, outlets)) {
        return false;
    }
    outlets.ShowMessage(Text(JobText::kEarthDone), MessageKind::kCompletion);
    return true;
}

std::string EscapedFailureReason(const std::exception_ptr& failure) {
    try {
        // Rethrowing gives access to the type behind the pointer, which must not be null.
        // bad_alloc derives from std::exception, so its handler has to stand first.
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return messages::kOutOfMemory;
    } catch (const std::exception& e) {
        return messages::kUnexpectedError + (": " + std::string(e.what()));
    } catch (...) {
        return messages::kUnexpectedError;
    }
}

}  // namespace tarvelin

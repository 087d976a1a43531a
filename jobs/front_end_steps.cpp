#include "jobs/front_end_steps.h"

#include <new>

#include "jobs/messages.h"
#include "jobs/packaging_run.h"
#include "staging/staging_error.h"

namespace tarvelin {

void OpenStagingCursor(staging::StagingDatabase& database, staging::TableCursor& cursor,
                       Outlets& outlets) {
    try {
        cursor.Open(database, staging::kSelectAll);
    } catch (const staging::StagingError& e) {
        ReportComError(e, outlets);
    }
}

std::string EscapedFailureReason(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return std::string("unexpected error: ") + e.what();
    } catch (...) {
        return "unexpected error";
    }
}

void ShowPackagingDone(Outlets& outlets) {
    outlets.ShowMessage(messages::kPackagingDone, messages::kDoneCaption);
}

void ShowEarthDone(Outlets& outlets) {
    outlets.ShowMessage(messages::kEarthDone, messages::kDoneCaption);
}

}  // namespace tarvelin

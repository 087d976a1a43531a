#include "jobs/front_end_steps.h"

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

void ShowPackagingDone(Outlets& outlets) {
    outlets.ShowMessage(messages::kPackagingDone, messages::kDoneCaption);
}

void ShowEarthDone(Outlets& outlets) {
    outlets.ShowMessage(messages::kEarthDone, messages::kDoneCaption);
}

}  // namespace tarvelin

#include "jobs/front_end_steps.h"

#include "jobs/packaging_run.h"
#include "staging/staging_error.h"

namespace tarvelin {

namespace {
constexpr const char* kDoneCaption = "info";
}

void OpenStagingCursor(staging::StagingDatabase& database, staging::TableCursor& cursor,
                       Outlets& outlets) {
    try {
        cursor.Open(database, staging::kSelectAll);
    } catch (const staging::StagingError& e) {
        ReportComError(e, outlets);
    }
}

void ShowPackagingDone(Outlets& outlets) { outlets.ShowMessage("data switch ok！", kDoneCaption); }

void ShowEarthDone(Outlets& outlets) { outlets.ShowMessage("Earth data ok！", kDoneCaption); }

}  // namespace tarvelin

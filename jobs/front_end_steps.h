#pragma once

#include "core/outlets.h"
#include "jobs/messages.h"
#include "staging/staging_database.h"
#include "staging/table_cursor.h"

namespace tarvelin {

// The steps the dialog and the command-line tool share around the jobs, so both say and do the
// same; their texts are in jobs/messages.h.

// Opens `cursor` on the whole of DemoTable as a front end starts, so a store that cannot be read
// is reported before any job. A failure is shown and the front end goes on.
void OpenStagingCursor(staging::StagingDatabase& database, staging::TableCursor& cursor,
                       Outlets& outlets);

// The messages after a job that succeeded.
void ShowPackagingDone(Outlets& outlets);
void ShowEarthDone(Outlets& outlets);

}  // namespace tarvelin

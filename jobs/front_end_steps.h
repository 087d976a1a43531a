#pragma once

#include <exception>
#include <string>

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

// Why a job stopped when `failure` escaped it: memory ran out, or a fault it did not expect. The
// outputs are as they were, since nothing reaches its place before a job has finished.
std::string EscapedFailureReason(const std::exception_ptr& failure);

// The messages after a job that succeeded.
void ShowPackagingDone(Outlets& outlets);
void ShowEarthDone(Outlets& outlets);

}  // namespace tarvelin
